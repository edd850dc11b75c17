#include "plotting/history_file.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include "text/csv_cell.hpp"
#include "text/numbers.hpp"

namespace {

// The first of the value columns (numerical_C, closed_form_C, ice_content):
// step, time and depth are never a number that overflowed.
constexpr std::size_t first_value_column = 3;

// A value the run itself wrote when its numbers overflowed: an empty cell
// (earlier versions wrote nan or inf, which R and spreadsheets read as text).
bool blown_up(const std::string& field, std::size_t column) {
  return column >= first_value_column &&
         (field.empty() || field == "nan" || field == "inf" || field == "-inf" || field == "-nan");
}

// A row: step,time_h,depth_cm,numerical_C,closed_form_C, and ice_content
// when the file has it (columns fields).
std::string add_history_row(const std::string& line, std::size_t columns,
                            std::vector<StepRecord>& steps) {
  if (line.empty()) return "an empty line";
  std::vector<double> fields;
  // Every cell between commas, the last one too when it is empty.
  for (std::size_t start = 0; start <= line.size();) {
    const std::size_t end = std::min(line.find(',', start), line.size());
    const std::string field = line.substr(start, end - start);
    start = end + 1;
    const auto value = read_finite_number(field);
    if (!value) {
      return blown_up(field, fields.size())
                 ? "the run blew up (" + (field.empty() ? "an empty cell" : field) +
                       "); only a run whose numbers stayed finite can be read"
                 : "\"" + field + "\" is not a number";
    }
    fields.push_back(*value);
  }
  if (fields.size() != columns) {
    return "expected " + std::to_string(columns) + " fields, found " +
           std::to_string(fields.size());
  }
  const int step = static_cast<int>(fields[0]);
  if (steps.empty() || steps.back().step != step) {
    StepRecord record;
    record.step = step;
    record.time_h = fields[1];
    steps.push_back(std::move(record));
  }
  steps.back().rows.push_back({fields[2], fields[3], fields[4]});
  if (columns == 6) {
    steps.back().rows.back().ice = fields[5];
  }
  return {};
}

}  // namespace

std::string history_csv(const std::vector<StepRecord>& steps) {
  const bool ice =
      !steps.empty() && !steps.front().rows.empty() && !std::isnan(steps.front().rows[0].ice);
  std::string out = history_header;
  if (ice) out.append(",").append(history_ice_column);
  out += '\n';
  for (const auto& step : steps) {
    const std::string prefix = std::to_string(step.step) + "," + exact_number(step.time_h) + ",";
    for (const auto& row : step.rows) {
      // A number that overflowed is an empty cell; reading the file back
      // says the run blew up.
      out += prefix + exact_number(row.depth_cm) + "," + csv_number(row.numerical_C) + "," +
             csv_number(row.closed_form_C);
      if (ice) out.append(",").append(csv_number(row.ice));
      out += '\n';
    }
  }
  return out;
}

// Steps are appended, so the vector should come in empty; after an error it keeps the rows read
// before the bad line.
std::string read_history(const std::string& path, std::vector<StepRecord>& steps) {
  std::ifstream in(path);
  if (!in) {
    return path + ": cannot be read (is it a run directory of soillab run or soilview?)";
  }
  std::string line;
  const std::string wet_header = std::string(history_header) + "," + history_ice_column;
  if (!std::getline(in, line) || (line != history_header && line != wet_header)) {
    return path + ":1: not the header of a run's history.csv";
  }
  const std::size_t columns = line == wet_header ? 6 : 5;
  for (int number = 2; std::getline(in, line); ++number) {
    if (std::string error = add_history_row(line, columns, steps); !error.empty()) {
      return path + ":" + std::to_string(number) + ": " += error;
    }
  }
  return steps.empty() ? path + ": no steps" : std::string();
}
