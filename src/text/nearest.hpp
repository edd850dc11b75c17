// The word a user most likely meant: the nearest of some candidates by the
// number of single-character edits (insertions, deletions, substitutions).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The number of single-character edits that turn a into b (Levenshtein).
std::size_t edit_distance(std::string_view a, std::string_view b);

// The candidate nearest to word, if it is at most max_edits away and nearer
// than every other; "" otherwise.
std::string nearest_word(std::string_view word, const std::vector<std::string>& candidates,
                         std::size_t max_edits = 2);
