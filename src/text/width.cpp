/*
 * Measures, pads and cuts UTF-8 text by counting the bytes that begin a character; nothing is
 * decoded or checked for validity.
 */
#include "text/width.hpp"

namespace {

bool starts_character(char byte) {
  // Continuation bytes are 10xxxxxx: of "°" (C2 B0), B0 masks to 80 and only C2 counts.
  return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
}

std::string fill_to(const std::string& text, std::size_t width) {
  const std::size_t used = display_width(text);
  return std::string(width > used ? width - used : 0, ' ');
}

}  // namespace

std::size_t display_width(std::string_view text) {
  std::size_t characters = 0;
  for (const char byte : text) {
    characters += starts_character(byte) ? 1 : 0;
  }
  return characters;
}

std::string pad_right(const std::string& text, std::size_t width) {
  return text + fill_to(text, width);
}

std::string pad_left(const std::string& text, std::size_t width) {
  return fill_to(text, width) + text;
}

std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Cuts where character count + 1 begins, so the last one kept has all its bytes.
    if (starts_character(text[i]) && ++seen > count) {
      return text.substr(0, i);
    }
  }
  return text;
}
