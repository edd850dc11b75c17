/*
 * Turns each file into its own FileData, using the layout asked for or detected from the text,
 * then merges these parts into one Record. The merge drops parts without samples, checks that the
 * rest count time in the same way, settles their clocks, and then builds the sorted union of times
 * that indexes each sensor's values and sources. That order matters: a value is placed by finding
 * its exact time in the union, so a part's times must not change once the union is built. Sensors
 * join by equal depth, and overlapping files are accepted as long as their readings agree.
 */
#include "field/read_record.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>

#include "field/csv_rows.hpp"
#include "field/file_data.hpp"
#include "field/text_file.hpp"
#include "field/times.hpp"
#include "text/numbers.hpp"

namespace {

std::string first_line(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    // A last line without a newline makes find return npos; min turns that into the end of the
    // text, so that start = end + 1 ends the loop instead of wrapping round to 0.
    std::size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    if (line.find_first_not_of(" \t\r") != std::string::npos) return line;
    start = end + 1;
  }
  return {};
}

// Counts the fields between runs of blanks and wants exactly 38, the first made of digits alone: a
// sign, a point or a letter in the first field rules the line out.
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

// --sensor FILE=DEPTH_CM names a file, not a column: each file sees only
// the options meant for columns and for itself.
ReadOptions file_options(const ReadOptions& options, const std::vector<std::string>& files) {
  ReadOptions columns = options;
  // An entry that names any of the files goes, the file being read included, so that the CSV
  // readers do not look for a column of that name. read_file gives csv_form the options before
  // this cut.
  std::erase_if(columns.sensors, [&](const auto& sensor) {
    return std::any_of(files.begin(), files.end(), [&](const std::string& file) {
      return sensor.first == file ||
             sensor.first == std::filesystem::path(file).filename().string();
    });
  });
  return columns;
}

// The uscrn layout has its own reader and needs no CsvForm. Of the others, tidy goes to
// read_csv_tidy and the rest to read_csv_wide, where toa5 is told apart by the flag in the form.
// The layout keeps the format's name either way.
FileData read_file(const std::string& file, const ReadOptions& options,
                   const std::vector<std::string>& files) {
  const std::string text = read_text_file(file);
  const std::string format = options.format.empty() ? detect_format(text) : options.format;
  if (format == "uscrn") {
    FileData data = read_uscrn(file, text, options);
    data.layout = format;
    return data;
  }
  CsvForm form = csv_form(file, text, options);
  form.toa5 = format == "toa5";
  const ReadOptions own = file_options(options, files);
  FileData data = format == "tidy" ? read_csv_tidy(file, text, own, form)
                                   : read_csv_wide(file, text, own, form);
  data.layout = format;
  return data;
}

// Both the clock's name and its offset where the part has both, the one it has otherwise, and an
// empty string when it has neither.
std::string clock_name(const FileData& part) {
  if (!part.utc_offset_min) return part.clock;
  const std::string offset = utc_offset_name(*part.utc_offset_min);
  return part.clock.empty() ? offset : part.clock + " (" + offset + ")";
}

// The clock --utc-offset FILE=OFFSET gives file (as given or its name).
std::optional<int> given_clock(const std::string& file, const ReadOptions& options) {
  for (const auto& [name, offset] : options.file_utc_offsets_min) {
    if (name == file || name == std::filesystem::path(file).filename().string()) return offset;
  }
  return std::nullopt;
}

// Each file's clock: its own, else the one --utc-offset FILE=OFFSET gives
// it, else the global --utc-offset's. A stated clock the options contradict
// is refused.
void settle_clocks(std::vector<FileData>& parts, const ReadOptions& options) {
  for (FileData& part : parts) {
    const std::optional<int> given = given_clock(part.file, options);
    // The offset given for this file wins over the global one; said stays empty when there is
    // neither, and the part's clock then stays unknown.
    const std::optional<int> said = given ? given : options.utc_offset_min;
    if (part.utc_offset_min && said && *part.utc_offset_min != *said) {
      throw InputError(place_message(part.file, 0, 0,
                                     "its times are on " + clock_name(part) +
                                         " where --utc-offset " + (given ? "for it " : "") +
                                         "says " + utc_offset_name(*said)));
    }
    if (!part.utc_offset_min) part.utc_offset_min = said;
  }
}

// Every file's times onto one clock: the files' own where they share it,
// else UTC. A file whose clock is not known beside one whose is, is refused.
std::string align_clocks(std::vector<FileData>& parts, const ReadOptions& options) {
  settle_clocks(parts, options);
  const FileData& first = parts.front();
  bool shared = true;
  for (FileData& part : parts) {
    // Comparing with the first part is enough: after the loop either all parts have an offset or
    // none has. Parts without one compare equal and count as shared, so the conversion below can
    // read each offset without a check.
    if (part.utc_offset_min.has_value() != first.utc_offset_min.has_value()) {
      const FileData& stated = part.utc_offset_min ? part : first;
      const FileData& unstated = part.utc_offset_min ? first : part;
      throw InputError(place_message(unstated.file, 0, 0,
                                     "the clock of its times is not stated where " + stated.file +
                                         "'s is " + clock_name(stated) + "; give --utc-offset"));
    }
    shared = shared && part.utc_offset_min == first.utc_offset_min;
  }
  if (shared) return clock_name(first);
  for (FileData& part : parts) {
    if (part.dated) {
      // Local time is ahead of UTC by the offset, so it is subtracted: at +120 minutes, 12:00
      // becomes 10:00, 2.0 h less.
      for (double& time : part.times_h) time -= *part.utc_offset_min / 60.0;
    }
    part.utc_offset_min = 0;
  }
  return "UTC";
}

// Reads the first entry of lines for the message, so parts without samples must be gone before the
// call.
void check_kinds(const std::vector<FileData>& parts) {
  const FileData& first = parts.front();
  for (const FileData& part : parts) {
    if (part.dated != first.dated) {
      throw InputError(place_message(part.file, part.lines.front(), part.time_column,
                                     std::string("times are ") + (part.dated ? "dates" : "hours") +
                                         " where " + first.file + " has " +
                                         (first.dated ? "dates" : "hours")));
    }
  }
}

// Where a record's value came from, for the message when two files differ.
struct Source {
  // Points into merge's parts, which must not grow, shrink or move while a Source is in use. Null
  // until a value is stored.
  const FileData* part = nullptr;
  std::size_t sensor = 0;
  std::size_t row = 0;
};

// The line a file's sensor value at row was read from.
std::size_t value_line(const FileData& part, std::size_t sensor, std::size_t row) {
  // A filled value_lines gives a line for each sensor and row; when it is empty, the row's one
  // line serves all its sensors.
  return part.value_lines.empty() ? part.lines[row] : part.value_lines[sensor][row];
}

std::string source_place(const Source& source) {
  const FileData& part = *source.part;
  return part.file + ", line " + std::to_string(value_line(part, source.sensor, source.row)) +
         ", column " + std::to_string(part.sensor_columns[source.sensor]);
}

// One file's sensor into the record's sensor of its depth; file is the
// part's index in the record's files.
void merge_sensor(const Record& record, Sensor& into, std::vector<Source>& sources,
                  const FileData& part, std::size_t s, std::uint32_t file) {
  const Sensor& from = part.sensors[s];
  for (std::size_t row = 0; row < part.times_h.size(); ++row) {
    const double value = from.values[row];
    // A missing value neither erases a reading another file gave nor conflicts with it.
    if (std::isnan(value)) continue;
    // The union holds this part's times unchanged, so the search lands on an equal time, not just
    // the next later one.
    const auto at = static_cast<std::size_t>(
        std::lower_bound(record.times_h.begin(), record.times_h.end(), part.times_h[row]) -
        record.times_h.begin());
    const double held = into.values[at];
    // Readings are compared exactly: 12.5 met again as 12.5 passes, 12.5 against 12.6 is refused.
    // This also covers a time or a depth repeated within one file.
    if (!std::isnan(held) && held != value) {
      throw InputError(source_place({&part, s, row}) + ": " + short_number(value) + " °C at " +
                       short_number(from.depth_cm) + " cm at " +
                       record_time(record.times_h[at], record.dated) + " where " +
                       source_place(sources[at]) + " gives " + short_number(held) + " °C");
    }
    // The value and both source entries are set together, since the message above relies on
    // sources[at] being filled wherever a value is held. For equal readings the last one merged is
    // named as the source.
    into.values[at] = value;
    into.sources[at] = {file, static_cast<std::uint32_t>(value_line(part, s, row))};
    sources[at] = {&part, s, row};
  }
}

// The union of the files' times, ordered.
std::vector<double> all_times(const std::vector<FileData>& parts) {
  std::vector<double> times;
  for (const FileData& part : parts) {
    times.insert(times.end(), part.times_h.begin(), part.times_h.end());
  }
  std::sort(times.begin(), times.end());
  // unique removes only neighbours that are exactly equal, hence the sort first: 0, 1, 2 and 1, 2,
  // 3 give 0, 1, 2, 3.
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

// Gives files.size() for a name not in the list, an index that Record::source answers with an
// empty string.
std::uint32_t file_index(const std::vector<std::string>& files, const std::string& file) {
  return static_cast<std::uint32_t>(std::find(files.begin(), files.end(), file) - files.begin());
}

// The files' stations, named once each in the order met, and the
// coordinates where every file that states them states the same.
void join_sites(Record& record, const std::vector<FileData>& parts) {
  bool coordinates_agree = true;
  for (const FileData& part : parts) {
    if (!part.station.empty() && record.station.find(part.station) == std::string::npos) {
      record.station += (record.station.empty() ? "" : ", ") + part.station;
    }
    if (!part.latitude_deg || !part.longitude_deg) continue;
    if (record.latitude_deg && (*record.latitude_deg != *part.latitude_deg ||
                                *record.longitude_deg != *part.longitude_deg)) {
      // Remembered apart because the coordinates are overwritten below: with files at A, B and B,
      // the third agrees with the second, yet the record must end without coordinates.
      coordinates_agree = false;
    }
    record.latitude_deg = part.latitude_deg;
    record.longitude_deg = part.longitude_deg;
  }
  if (!coordinates_agree) {
    record.latitude_deg.reset();
    record.longitude_deg.reset();
  }
}

Record merge(std::vector<FileData> parts, const std::vector<std::string>& files,
             const ReadOptions& options) {
  Record record;
  record.files = files;
  // Taken before the empty parts go, so that a record without samples still tells its layout.
  record.layout = parts.empty() ? std::string() : parts.front().layout;
  std::erase_if(parts, [](const FileData& part) { return part.times_h.empty(); });
  if (parts.empty()) return record;
  check_kinds(parts);
  record.dated = parts.front().dated;
  record.clock = align_clocks(parts, options);
  record.utc_offset_min = parts.front().utc_offset_min;
  record.times_h = all_times(parts);
  join_sites(record, parts);
  std::map<double, std::vector<Source>> sources;
  for (const FileData& part : parts) {
    for (std::size_t s = 0; s < part.sensors.size(); ++s) {
      const double depth = part.sensors[s].depth_cm;
      auto found = std::find_if(record.sensors.begin(), record.sensors.end(),
                                [&](const Sensor& sensor) { return sensor.depth_cm == depth; });
      if (found == record.sensors.end()) {
        // The new sensor starts missing at all times of the union, so times_h must be complete by
        // now. Its name is that of the first part with this depth.
        record.sensors.push_back({part.sensors[s].name, depth,
                                  std::vector<double>(record.size(), std::nan("")),
                                  std::vector<ValueSource>(record.size())});
        // push_back may have moved the sensors, so the iterator is taken afresh.
        found = record.sensors.end() - 1;
        sources[depth].resize(record.size());
      }
      merge_sensor(record, *found, sources[depth], part, s, file_index(files, part.file));
    }
  }
  // Sorted last; the readings' sources are members of Sensor and move with it.
  std::sort(record.sensors.begin(), record.sensors.end(),
            [](const Sensor& a, const Sensor& b) { return a.depth_cm < b.depth_cm; });
  return record;
}

}  // namespace

// The place as file:line, or an empty string where no line is recorded. The sensor index is not
// checked and must be in range.
std::string Record::source(std::size_t sensor, std::size_t i) const {
  const auto& sources = sensors[sensor].sources;
  if (i >= sources.size() || sources[i].line == 0 || sources[i].file >= files.size()) return {};
  return files[sources[i].file] + ":" + std::to_string(sources[i].line);
}

std::string detect_format(const std::string& text) {
  const std::string line = first_line(text);
  if (looks_like_uscrn(line)) return "uscrn";
  std::string format;
  bool titled = false;
  for_each_csv_row(
      "", text,
      [&](const CsvRow& row) {
        // Rows of at most one cell are passed over as titles; the first row with more cells is
        // taken as the header and ends the reading.
        if (row.fields.size() <= 1) {
          titled = true;
          return true;
        }
        bool tidy = false;
        for (const auto& name : row.fields) {
          tidy = tidy || lower_case(name).rfind("depth", 0) == 0;
        }
        // The order decides when several signs are present: TOA5 in the first cell comes first,
        // then a name starting with "depth" in any case, and a title counts last. A title line
        // followed by "Time,Depth_cm,Temp" is therefore tidy, not logger.
        format = row.fields.front() == "TOA5" ? "toa5" : tidy ? "tidy" : titled ? "logger" : "wide";
        return false;
      },
      tell_delimiter(text));
  return format.empty() ? "wide" : format;
}

// Files are read in the order given, so the first one refused ends the reading, before any
// comparison between files.
Record read_record(const std::vector<std::string>& files, const ReadOptions& options) {
  std::vector<FileData> parts;
  parts.reserve(files.size());
  for (const auto& file : files) {
    parts.push_back(read_file(file, options, files));
  }
  return merge(std::move(parts), files, options);
}
