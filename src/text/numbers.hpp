// Numbers as text, the same way wherever they are shown: in console tables,
// messages, data files and gnuplot scripts. Built on {fmt}; each form equals
// the printf conversion it names (but for fixed_number's unsigned zero), so
// that a file once written with one reads the same with the other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Shortest text that reads back as the same double (std::to_chars): for data
// files and scripts, where no digit may be lost. "0.1", "1e+20", "inf", "nan".
std::string exact_number(double value);

// digits significant digits, trailing zeros dropped (printf's %.*g): for
// messages and summaries. The default is a stream's own, six: "0.566667".
std::string short_number(double value, int digits = 6);

// decimals digits after the point (printf's %.*f): for aligned table columns.
// Unlike printf, a value that rounds to zero is "0.00", never "-0.00".
std::string fixed_number(double value, int decimals);

// One digit, decimals more, and a power of ten (printf's %.*e): "1.234e-05".
std::string scientific_number(double value, int decimals);

// The number that text spells when it is all of text, decimal and finite:
// "2.5", "+1", "-0.1", "1e-3"; not "nan", "inf", "1e999", "0x10", " 1" or "".
// The one grammar for numbers a user types or a file holds.
std::optional<double> read_finite_number(std::string_view text);
