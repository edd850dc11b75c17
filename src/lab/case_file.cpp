/*
 * Turns a run's options into the text of a case file, and such a file back into command-line
 * words. Writing uses the option names without their dashes as keys, so reading puts the dashes
 * back and lets the words go through as if typed. Options the command line already gave are left
 * out of the words, which is how it overrides the file.
 */
#include "lab/case_file.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "text/numbers.hpp"

namespace {

using json = nlohmann::ordered_json;

// The key every case file starts with; its value names the program.
constexpr const char* program_key = "program";
// What follows from the options, for the reader only.
constexpr const char* derived_key = "derived";

// The options that set the time step; the command line giving one of them
// replaces the file's.
const std::vector<std::string> time_step_options = {"dt-factor", "dt", "mesh-ratio"};

double time_step_value(const RunOptions& o) {
  const SoilCase& c = o.lab_case;
  return o.time_step_option == "--dt"           ? c.dt_h
         : o.time_step_option == "--mesh-ratio" ? c.mesh_ratio
                                                : c.dt_factor;
}

// With a soil named, a number is stored only when it was given as well. Either the name or both
// numbers end up in the object, so it is never null when case_json merges it with update, which
// accepts objects only.
json soil_part(const RunOptions& o) {
  json j;
  if (!o.soil.empty()) {
    j["soil"] = o.soil;
  }
  if (o.soil.empty() || o.capacity_given) {
    j["capacity"] = o.lab_case.capacity;
  }
  if (o.soil.empty() || o.conductivity_given) {
    j["conductivity"] = o.lab_case.conductivity;
  }
  return j;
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

bool in(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Goes beyond an exact match: with dt given, the file's mesh-ratio also counts as given, since
// passing on both would set the time step twice.
bool is_given(const std::vector<std::string>& given, const std::string& key) {
  if (in(given, key)) {
    return true;
  }
  if (in(time_step_options, key)) {
    return std::any_of(time_step_options.begin(), time_step_options.end(),
                       [&](const std::string& other) { return in(given, other); });
  }
  // A soil named on the command line brings its own numbers.
  return (key == "capacity" || key == "conductivity") && in(given, "soil");
}

}  // namespace

std::string case_json(const RunOptions& o, const std::string& program, const CaseSetup& setup,
                      const std::string& title) {
  const SoilCase& c = o.lab_case;
  json j;
  j[program_key] = program;
  j.update(soil_part(o));
  j["theta"] = c.theta;
  // Stores just the option the run used, its two dashes cut off: --mesh-ratio becomes the key
  // mesh-ratio.
  j[o.time_step_option.substr(2)] = time_step_value(o);
  j["dz"] = c.dz;
  j["depth"] = c.depth;
  j["days"] = c.days;
  j["boundary"] = o.boundary;
  j["mean"] = c.mean_C;
  j["swing"] = c.swing_C;
  // A period of zero or less is left out, so reading the file back yields no --period word.
  if (c.period_h > 0) {
    j["period"] = c.period_h;
  }
  j["annual-swing"] = c.annual_swing_C;
  j["annual-peak-day"] = c.annual_peak_day;
  j["layer"] = o.layers;
  j["bottom"] = o.bottom;
  j["initial"] = o.initial;
  j[derived_key] = derived_part(setup);
  j[derived_key]["title"] = title;
  return j.dump(2) + "\n";
}

std::string read_case_file(const std::string& path, const std::vector<std::string>& given,
                           std::vector<std::string>& words) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return path + ": cannot be read";
  }
  // With exceptions turned off, bad JSON comes back as a discarded value, which the check below
  // catches.
  const json j = json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains(program_key)) {
    return path + ": not a case file (soillab run writes one as case.json)";
  }
  for (const auto& [key, value] : j.items()) {
    if (key == program_key || key == derived_key || is_given(given, key)) {
      continue;
    }
    // An array repeats its option: a layer array of two entries gives --layer twice, each followed
    // by its entry, and an empty array gives no words.
    for (const json& item : value.is_array() ? value : json::array({value})) {
      words.push_back("--" + key);
      words.push_back(word_of(item));
    }
  }
  return {};
}
