// std::to_chars's shortest form of a double, built from {fmt}'s shortest
// digits: for a toolchain whose <charconv> has no floating point (the page's
// WebAssembly build), so that its data files read as the native build's do.
#pragma once

#include <string>

// The text std::to_chars(first, last, value) writes: the shortest digits
// that read back as value, in fixed or scientific notation, whichever is
// shorter (fixed on a tie). "0.1", "1e+20", "1000000000000000", "-inf", "nan".
std::string shortest_form(double value);
