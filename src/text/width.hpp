// Text as wide as a terminal or a table shows it: one column per character
// of UTF-8 ("θ", "°", "µ" are one each), whatever its bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Characters in text: the bytes that start one (UTF-8 continuation bytes
// belong to the character before them).
std::size_t display_width(std::string_view text);

// text with spaces after it up to width characters.
std::string pad_right(const std::string& text, std::size_t width);

// text with spaces before it up to width characters.
std::string pad_left(const std::string& text, std::size_t width);

// The first count characters of text, never a character cut in two.
std::string_view first_characters(std::string_view text, std::size_t count);
