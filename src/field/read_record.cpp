#include "field/read_record.hpp"

#include <algorithm>
#include <cctype>

#include "field/csv_rows.hpp"
#include "field/file_data.hpp"
#include "field/text_file.hpp"
#include "text/numbers.hpp"

namespace {

std::string first_line(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    if (line.find_first_not_of(" \t\r") != std::string::npos) return line;
    start = end + 1;
  }
  return {};
}

bool looks_like_uscrn(const std::string& line) {
  std::size_t fields = 0;
  bool first_numeric = true;
  for (std::size_t at = 0; (at = line.find_first_not_of(" \t\r", at)) != std::string::npos;) {
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    if (fields == 0) {
      first_numeric =
          std::all_of(line.begin() + static_cast<long>(at), line.begin() + static_cast<long>(end),
                      [](unsigned char c) { return std::isdigit(c) != 0; });
    }
    ++fields;
    at = end;
  }
  return fields == 38 && first_numeric;
}

FileData read_file(const std::string& file, const ReadOptions& options) {
  const std::string text = read_text_file(file);
  const std::string format = options.format.empty() ? detect_format(text) : options.format;
  FileData data = format == "uscrn"  ? read_uscrn(file, text, options)
                  : format == "tidy" ? read_csv_tidy(file, text, options)
                                     : read_csv_wide(file, text, options);
  data.layout = format;
  return data;
}

std::vector<double> depths_of(const FileData& data) {
  std::vector<double> depths;
  for (const auto& sensor : data.sensors) depths.push_back(sensor.depth_cm);
  std::sort(depths.begin(), depths.end());
  return depths;
}

std::string depth_list(const std::vector<double>& depths) {
  std::string text;
  for (std::size_t k = 0; k < depths.size(); ++k) {
    text += (k == 0 ? "" : ", ") + short_number(depths[k]);
  }
  return text + " cm";
}

// Files in time order, each after the one before and with its sensors.
void check_joinable(const std::vector<FileData>& parts) {
  for (std::size_t k = 1; k < parts.size(); ++k) {
    const FileData& before = parts[k - 1];
    const FileData& part = parts[k];
    if (depths_of(part) != depths_of(parts.front())) {
      throw InputError(place_message(part.file, 1, 0,
                                     "sensors at " + depth_list(depths_of(part)) + " where " +
                                         parts.front().file + " has " +
                                         depth_list(depths_of(parts.front()))));
    }
    if (part.dated != before.dated) {
      throw InputError(place_message(part.file, part.lines.front(), part.time_column,
                                     std::string("times are ") + (part.dated ? "dates" : "hours") +
                                         " where " + before.file + " has " +
                                         (before.dated ? "dates" : "hours")));
    }
    if (!(part.times_h.front() > before.times_h.back())) {
      throw InputError(
          place_message(part.file, part.lines.front(), part.time_column,
                        time_order_reason(part.times_h.front(), before.times_h.back(), part.dated) +
                            " (the end of " + before.file + ")"));
    }
  }
}

Record join(std::vector<FileData> parts, const std::vector<std::string>& files) {
  Record record;
  record.files = files;
  record.layout = parts.empty() ? std::string() : parts.front().layout;
  std::erase_if(parts, [](const FileData& part) { return part.times_h.empty(); });
  std::stable_sort(parts.begin(), parts.end(), [](const FileData& a, const FileData& b) {
    return a.times_h.front() < b.times_h.front();
  });
  check_joinable(parts);
  if (parts.empty()) return record;
  record.dated = parts.front().dated;
  record.sensors = parts.front().sensors;
  std::sort(record.sensors.begin(), record.sensors.end(),
            [](const Sensor& a, const Sensor& b) { return a.depth_cm < b.depth_cm; });
  for (auto& sensor : record.sensors) sensor.values.clear();
  for (const FileData& part : parts) {
    record.times_h.insert(record.times_h.end(), part.times_h.begin(), part.times_h.end());
    for (auto& sensor : record.sensors) {
      const auto& from =
          *std::find_if(part.sensors.begin(), part.sensors.end(),
                        [&](const Sensor& s) { return s.depth_cm == sensor.depth_cm; });
      sensor.values.insert(sensor.values.end(), from.values.begin(), from.values.end());
    }
  }
  return record;
}

}  // namespace

std::string detect_format(const std::string& text) {
  const std::string line = first_line(text);
  if (looks_like_uscrn(line)) return "uscrn";
  bool tidy = false;
  for_each_csv_row("", line, [&](const CsvRow& row) {
    for (const auto& name : row.fields) {
      tidy = tidy || lower_case(name).rfind("depth", 0) == 0;
    }
    return false;
  });
  return tidy ? "tidy" : "wide";
}

Record read_record(const std::vector<std::string>& files, const ReadOptions& options) {
  std::vector<FileData> parts;
  parts.reserve(files.size());
  for (const auto& file : files) {
    parts.push_back(read_file(file, options));
  }
  return join(std::move(parts), files);
}
