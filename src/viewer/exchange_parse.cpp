#include "viewer/exchange_parse.hpp"

#include "model/standard_case.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "text/numbers.hpp"

namespace {

// A field as it can be shown in a message: at most 24 bytes, printable ASCII.
std::string quoted(std::string_view field) {
  constexpr std::size_t shown = 24;
  std::string out = "\"";
  for (std::size_t i = 0; i < field.size() && i < shown; ++i) {
    const auto c = static_cast<unsigned char>(field[i]);
    out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  }
  if (field.size() > shown) {
    out += "...";
  }
  return out + "\"";
}

std::string_view trimmed(std::string_view s) {
  // Spaces follow the simulation's separators; a carriage return may be left
  // by a writer with DOS line ends.
  constexpr std::string_view blanks = " \t\r";
  const auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

// Why read_finite_number refused text, in the words of the viewer's
// messages. Only the message is made here, never the decision: the reader
// is told whether the number was too large, not finite (a blown-up value
// is written "nan" or "inf") or no number at all.
std::string refusal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error == std::errc::result_out_of_range) {
    return quoted(text) + " is out of range";
  }
  if (error == std::errc{} && stop == end) {
    return quoted(text) + " is not a finite number";
  }
  return quoted(text) + " is not a number";
}

// Reads the whole of field, blanks around it aside, as the project reads
// every number (text/numbers.hpp).
std::optional<std::string> parse_number(std::string_view field, double& value) {
  const std::string_view text = trimmed(field);
  if (text.empty()) {
    return "empty field";
  }
  const std::optional<double> number = read_finite_number(text);
  if (!number) {
    return refusal(text);
  }
  value = *number;
  return std::nullopt;
}

// Splits text into lines at '\n'; a last line without '\n' still counts.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::optional<ParseError> check_sizes(std::string_view text,
                                      const std::vector<std::string_view>& lines) {
  if (text.size() > max_file_bytes) {
    return ParseError{0, "longer than " + std::to_string(max_file_bytes) + " bytes"};
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > max_line_bytes) {
      return ParseError{static_cast<int>(i + 1),
                        "line longer than " + std::to_string(max_line_bytes) + " bytes"};
    }
  }
  if (lines.empty()) {
    return ParseError{0, "file is empty"};
  }
  return std::nullopt;
}

// Splits line at its commas into the first three fields; returns how many
// fields there are (a line without a comma has one).
std::size_t split_fields(std::string_view line, std::string_view (&fields)[3]) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const auto comma = line.find(',', start);
    if (count < 3) {
      fields[count] = line.substr(
          start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    }
    ++count;
    if (comma == std::string_view::npos) {
      return count;
    }
    start = comma + 1;
  }
}

// Reads the temperature file's line number line into row: depth, numerical
// and closed-form temperature, the depth inside the column and below the
// depth of the row before (previous, nullptr for the first).
std::optional<ParseError> parse_row(int line, std::string_view text, const ProfileRow* previous,
                                    ProfileRow& row) {
  std::string_view fields[3];
  if (const std::size_t count = split_fields(text, fields); count != 3) {
    return ParseError{line, "expected 3 fields, found " + std::to_string(count)};
  }
  double* targets[3] = {&row.depth_cm, &row.numerical_C, &row.closed_form_C};
  constexpr const char* names[3] = {"depth", "numerical temperature", "closed-form temperature"};
  for (int f = 0; f < 3; ++f) {
    if (auto problem = parse_number(fields[f], *targets[f])) {
      return ParseError{line, std::string(names[f]) + ": " + *problem};
    }
  }
  if (!(row.depth_cm > 0 && row.depth_cm < standard::depth_cm)) {
    return ParseError{line, "depth " + quoted(trimmed(fields[0])) +
                                " cm is outside the column (0 to " +
                                std::to_string(static_cast<int>(standard::depth_cm)) + " cm)"};
  }
  if (previous != nullptr && !(row.depth_cm > previous->depth_cm)) {
    return ParseError{line, "depth " + quoted(trimmed(fields[0])) +
                                " cm is out of order: depths must increase down the file"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ParseError> parse_temperature_csv(std::string_view text,
                                                std::vector<ProfileRow>& rows) {
  const auto lines = split_lines(text);
  if (auto error = check_sizes(text, lines)) {
    return error;
  }
  if (lines.size() != static_cast<std::size_t>(profile_rows)) {
    return ParseError{0, "expected " + std::to_string(profile_rows) + " lines, found " +
                             std::to_string(lines.size())};
  }
  std::vector<ProfileRow> parsed;
  parsed.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ProfileRow row;
    const ProfileRow* previous = parsed.empty() ? nullptr : &parsed.back();
    if (auto error = parse_row(static_cast<int>(i + 1), lines[i], previous, row)) {
      return error;
    }
    parsed.push_back(row);
  }
  rows = std::move(parsed);
  return std::nullopt;
}

std::optional<ParseError> parse_model_time(std::string_view text, double& time_h) {
  const auto lines = split_lines(text);
  if (auto error = check_sizes(text, lines)) {
    return error;
  }
  if (lines.size() != 1) {
    return ParseError{
        0, "expected one line with the model time, found " + std::to_string(lines.size())};
  }
  double value = 0;
  if (auto problem = parse_number(lines[0], value)) {
    return ParseError{1, "model time: " + *problem};
  }
  time_h = value;
  return std::nullopt;
}

std::optional<ParseError> read_exchange_file(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return ParseError{0, std::string("cannot open: ") + std::strerror(errno)};
  }
  std::string content;
  char buffer[4096];
  std::optional<ParseError> error;
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      error = ParseError{0, std::string("cannot read: ") + std::strerror(errno)};
      break;
    }
    if (got == 0) {
      break;
    }
    content.append(buffer, static_cast<std::size_t>(got));
    // Stop early: a runaway writer must not make us read without bound.
    if (content.size() > max_file_bytes) {
      error = ParseError{0, "longer than " + std::to_string(max_file_bytes) + " bytes"};
      break;
    }
  }
  ::close(fd);
  if (!error) {
    text = std::move(content);
  }
  return error;
}

std::string describe_error(const std::string& path, const ParseError& error) {
  if (error.line > 0) {
    return path + ":" + std::to_string(error.line) + ": " + error.what;
  }
  return path + ": " + error.what;
}
