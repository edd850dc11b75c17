// Cells of the CSV files the programs write, the same way in every file:
// text quoted as CSV readers expect, numbers in full, and an empty cell where
// there is no number (spreadsheets and R read "nan" as text).
#pragma once

#include <string>
#include <string_view>

// text as one CSV cell: as it is, or between quotes with each quote doubled
// when it holds a comma, a quote or a line break (\r or \n).
std::string csv_text(std::string_view text);

// value as one CSV cell: its shortest round-trip text (exact_number); empty
// for nan and ±inf, which readers take as text or not at all (a file that
// can hold a blown-up value says so in a column of its own).
std::string csv_number(double value);
