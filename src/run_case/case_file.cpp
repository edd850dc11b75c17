#include "run_case/case_file.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "model/grid.hpp"
#include "model/soil_case.hpp"
#include "model/waves.hpp"
#include "text/numbers.hpp"

namespace {

using json = nlohmann::ordered_json;

// The key every case file starts with; its value names the program.
constexpr const char* program_key = "program";
// What follows from the options, for the reader only.
constexpr const char* derived_key = "derived";

json value_of(const RunOption& row, const RunOptions& o) {
  return std::visit(Overloaded{[&](double SoilCase::*m) { return json(o.lab_case.*m); },
                               [&](double Water::*m) { return json(o.lab_case.water.*m); },
                               [&](std::string RunOptions::*m) { return json(o.*m); },
                               [&](std::vector<std::string> RunOptions::*m) { return json(o.*m); },
                               [&](bool RunOptions::*m) { return json(o.*m); }},
                    row.target);
}

json derived_part(const CaseSetup& s) {
  return {{"diffusivity_cm2_h", s.kappa},
          {"interior_nodes", s.N},
          {"dt_h", s.dt},
          {"mesh_ratio", s.mesh_ratio},
          {"largest_mesh_ratio", s.largest_mesh_ratio},
          {"damping_depth_cm", s.zd},
          {"steps", s.steps}};
}

// A value as the option's word: numbers in their shortest exact form.
std::string word_of(const json& value) {
  if (value.is_number()) {
    return exact_number(value.get<double>());
  }
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// One key of the file into the reader, as if its option had been given,
// once for each value of a list (the reader refuses a second value of an
// option that takes one); "" or the refusal.
std::string read_key(const std::string& key, const json& value, CaseReader& reader) {
  for (const json& item : value.is_array() ? value : json::array({value})) {
    if (std::string error = reader.read(key, word_of(item)); !error.empty()) return error;
  }
  return {};
}

// The file's JSON; "" or why it is not a case file.
std::string parse_case_file(const std::string& path, json& j) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return path + ": cannot be read";
  }
  j = json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains(program_key)) {
    return path + ": not a case file (soillab run writes one as case.json)";
  }
  return {};
}

}  // namespace

std::string case_json(const RunOptions& o, const std::string& program, const CaseSetup& setup,
                      const std::string& title) {
  json j;
  j[program_key] = program;
  for (const RunOption& row : run_option_table()) {
    if (row.in_case && row.in_case(o)) {
      j[row.name] = value_of(row, o);
    }
  }
  j[derived_key] = derived_part(setup);
  j[derived_key]["title"] = title;
  return j.dump(2) + "\n";
}

std::string read_case_file(const std::string& path, CaseReader& reader) {
  json j;
  if (std::string error = parse_case_file(path, j); !error.empty()) {
    return error;
  }
  reader.lay_beneath();
  for (const auto& [key, value] : j.items()) {
    if (key == program_key || key == derived_key) {
      continue;
    }
    if (std::string error = read_key(key, value, reader); !error.empty()) {
      return path + ": " += error;
    }
  }
  return {};
}

namespace {

// Where the grid puts the faces of the file's layers ("10:clay-saturated"
// from 10 cm), on its dz; none when it names none it can read.
std::vector<double> layer_faces(const json& j) {
  std::vector<double> faces;
  if (!j.contains("layer") || !j["layer"].is_array()) {
    return faces;
  }
  const double dz = j.contains("dz") && j["dz"].is_number() ? j["dz"].get<double>() : SoilCase{}.dz;
  for (const json& layer : j["layer"]) {
    if (!layer.is_string()) continue;
    const std::string text = layer.get<std::string>();
    const auto top = read_finite_number(text.substr(0, text.find(':')));
    if (top && dz > 0) faces.push_back(layer_face(*top, dz));
  }
  return faces;
}

}  // namespace

std::string read_case_summary(const std::string& path, std::string& title, double& omega,
                              double& annual_peak_h, std::vector<double>& faces_cm) {
  std::ifstream in(path);
  if (!in) {
    return {};
  }
  const auto j = json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    return path + ": not a case file";
  }
  if (j.contains("period")) {
    const json& period = j["period"];
    if (!period.is_number() || !(period.get<double>() > 0)) {
      return path + ": period: " + word_of(period) + " is not a number above 0";
    }
    omega = angular_frequency(period.get<double>());
  }
  if (j.contains("annual-peak-day") && j["annual-peak-day"].is_number()) {
    annual_peak_h = 24.0 * (j["annual-peak-day"].get<double>() - 1);
  }
  faces_cm = layer_faces(j);
  if (j.contains(derived_key) && j[derived_key].contains("title") &&
      j[derived_key]["title"].is_string()) {
    title = j[derived_key]["title"].get<std::string>();
  }
  return {};
}
