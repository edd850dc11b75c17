/*
 * Declares a lab run's options on a CLI11 command and turns the parsed words into the case to run.
 * Plain numbers are bound straight into options.lab_case, while the soil, layers, boundary, bottom
 * and start stay as text until resolve_case converts them. The order is add_run_options, the
 * parse, capture_given, then resolve_case, since what was typed is known only after the parse.
 * CLI11 writes through references into options, so that object must outlive the parse. The checks
 * refuse bad words during the parse, which lets resolve_case convert without reporting errors.
 */
#include "lab/run_options.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "command_line/checks.hpp"
#include "lab/soils.hpp"

void add_dir_option(CLI::App& command, std::string& dir) {
  command
      .add_option("--dir", dir, "run directory, new or empty [default: a new runs/<date-time>/]")
      ->type_name("PATH")
      ->check(not_empty("a directory path"));
}

namespace {

// A temperature, or one of names; what says it in a message.
CLI::Validator name_or_temperature(const std::vector<std::string>& names, const std::string& what) {
  // The lambda captures names and what by value because the validator is kept by the option and
  // runs at parse time, long after this call has returned. An empty string accepts the word and
  // any other string is the refusal.
  return CLI::Validator(
      [names, what](std::string& text) {
        const auto value = read_finite_number(text);
        const bool named = std::find(names.begin(), names.end(), text) != names.end();
        // A listed name passes without being a number. Otherwise the value must exist before it is
        // compared, and both ends count: -100 and 100 pass, 100.5 is refused.
        return named || (value && *value >= -100 && *value <= 100)
                   ? std::string()
                   : in_quotes(text) + " is not " + what;
      },
      "", what);
}

// Accepts exactly what read_layer accepts, so a checked word converts again later; the layer read
// here is thrown away. It sees one word at a time and so cannot tell whether depths increase from
// layer to layer.
const CLI::Validator layer_check(
    [](std::string& text) {
      SoilLayer layer;
      if (read_layer(text, layer)) {
        return std::string();
      }
      // A word where a soil goes, after a good depth: an unknown soil.
      const std::size_t colon = text.find(':');
      const std::string soil = colon == std::string::npos ? "" : text.substr(colon + 1);
      // Picks the more helpful message. "10:foo" has a positive depth and a lone word that is no
      // number, so foo is reported as an unknown soil. "0:foo", "10:2.5" and "10:1,x" each fail
      // one of these tests and get the general message on the form. Without a colon, soil is empty
      // and the general message follows too.
      if (read_finite_number(text.substr(0, colon)).value_or(0) > 0 && !soil.empty() &&
          soil.find(',') == std::string::npos && !read_finite_number(soil)) {
        return in_quotes(text) + ": " + soil + " is not a built-in soil (" + soil_names() + ")";
      }
      return in_quotes(text) + " is not DEPTH:SOIL or DEPTH:CAPACITY,CONDUCTIVITY";
    },
    "", "DEPTH:SOIL or DEPTH:CAPACITY,CONDUCTIVITY");

// One of three ways to set the time step; at most one may be given.
void add_time_step_options(CLI::App& command, RunOptions& options) {
  SoilCase& c = options.lab_case;
  CLI::Option* factor =
      command
          .add_option("--dt-factor", c.dt_factor,
                      "time step as a multiple of dz²/(2·κ) of the top soil: its mesh ratio "
                      "κ·dt/dz² is half of it")
          ->type_name("NUMBER")
          ->capture_default_str()
          ->check(number_above_zero());
  CLI::Option* dt = command.add_option("--dt", c.dt_h, "time step (h), instead of --dt-factor")
                        ->type_name("H")
                        ->check(number_above_zero());
  CLI::Option* ratio =
      command
          .add_option("--mesh-ratio", c.mesh_ratio,
                      "the largest mesh ratio κ·dt/dz² of the column's soils, instead of "
                      "--dt-factor")
          ->type_name("R")
          ->check(number_above_zero());
  // The exclusion counts options actually given, so the default value of --dt-factor does not
  // clash with --dt or --mesh-ratio.
  factor->excludes(dt)->excludes(ratio);
  dt->excludes(factor)->excludes(ratio);
  ratio->excludes(factor)->excludes(dt);
}

// The surface: its mean, its daily wave and a yearly wave.
void add_surface_options(CLI::App& command, RunOptions& options) {
  SoilCase& c = options.lab_case;
  // The mean may be negative, but the two swings are amplitudes and start at 0: a mean of 10 with
  // a daily swing of 5 runs from 5 to 15 °C.
  command.add_option("--mean", c.mean_C, "mean surface temperature (°C)")
      ->type_name("C")
      ->capture_default_str()
      ->check(number_from_to(-100, 100));
  command.add_option("--swing", c.swing_C, "half the daily range of the surface (°C)")
      ->type_name("C")
      ->capture_default_str()
      ->check(number_from_to(0, 100));
  command
      .add_option("--period", c.period_h,
                  "period of the surface wave (h); without it ω = 3.14/12 as in soiltemp, with "
                  "it 2π/period")
      ->type_name("H")
      ->check(number_above_zero());
  command.add_option("--annual-swing", c.annual_swing_C, "half the yearly range (°C)")
      ->type_name("C")
      ->capture_default_str()
      ->check(number_from_to(0, 100));
  // Days count from 1, so a peak on day 200 falls 199 whole days after the start, at 24·199 = 4776
  // h.
  command
      .add_option("--annual-peak-day", c.annual_peak_day,
                  "day of the year at whose start the yearly wave peaks (day 1 starts at t = 0)")
      ->type_name("D")
      ->capture_default_str()
      ->check(number_from_to(1, 366));
}

// The column below the top soil: layers, bottom and start.
void add_column_options(CLI::App& command, RunOptions& options) {
  // TakeAll keeps the words of every --layer in the order given, and resolve_case appends the
  // layers in that same order without sorting them.
  command
      .add_option("--layer", options.layers,
                  "from DEPTH (cm) down, another soil: DEPTH:SOIL or DEPTH:CAPACITY,CONDUCTIVITY; "
                  "repeat for more, depths increasing")
      ->type_name("DEPTH:SOIL")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->check(layer_check);
  // Bound to text because one option takes either a name or a number; resolve_case tells them
  // apart by trying the names first.
  command
      .add_option("--bottom", options.bottom,
                  "below the column: closed-form (a deep soil), no-flux, or a temperature (°C) "
                  "held on its bottom face")
      ->type_name("WHAT")
      ->capture_default_str()
      ->check(name_or_temperature({"closed-form", "no-flux"},
                                  "closed-form, no-flux or a temperature from -100 to 100"));
  command
      .add_option("--initial", options.initial,
                  "the start: closed-form (the periodic state at t = 0) or a uniform temperature "
                  "(°C)")
      ->type_name("WHAT")
      ->capture_default_str()
      ->check(
          name_or_temperature({"closed-form"}, "closed-form or a temperature from -100 to 100"));
}

}  // namespace

// Reads one layer and returns false if the text is not in either form. On false, layer may already
// hold the new depth, so its contents count only when the result is true.
bool read_layer(const std::string& text, SoilLayer& layer) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    return false;
  }
  const auto depth = read_finite_number(text.substr(0, colon));
  const std::string soil = text.substr(colon + 1);
  // The test for a missing value comes first, so that the comparison never dereferences an empty
  // optional. A depth of 0 is refused as well as a negative one.
  if (!depth || *depth <= 0) {
    return false;
  }
  layer.top_cm = *depth;
  // A built-in name is tried before the number pair and brings its own capacity, conductivity and
  // label.
  if (const Soil* named = find_soil(soil); named != nullptr) {
    layer = {*depth, named->capacity, named->conductivity, named->name};
    return true;
  }
  const std::size_t comma = soil.find(',');
  const auto capacity = read_finite_number(soil.substr(0, comma));
  // The missing comma needs its own branch: npos + 1 wraps to 0, so substr would return the whole
  // text and "10:2.5" would pass with 2.5 as both numbers. With a comma, "10:1.2,30" gives depth
  // 10, capacity 1.2 and conductivity 30.
  const auto conductivity =
      comma == std::string::npos ? std::nullopt : read_finite_number(soil.substr(comma + 1));
  if (!capacity || !conductivity || *capacity <= 0 || *conductivity <= 0) {
    return false;
  }
  layer = {*depth, *capacity, *conductivity, ""};
  return true;
}

void add_run_options(CLI::App& command, RunOptions& options) {
  SoilCase& c = options.lab_case;
  // The accepted names come from the soil table itself, so a soil added there is accepted here
  // without another edit.
  std::vector<std::string> names;
  for (const Soil& soil : built_in_soils()) {
    names.push_back(soil.name);
  }
  // Only the name is stored at parse time. Its capacity and conductivity are filled in by
  // resolve_case, so --soil may stand before or after the options that override it.
  command
      .add_option("--soil", options.soil,
                  "built-in soil (soillab soils lists them); sets --capacity and "
                  "--conductivity, which override it when given [default: reference]")
      ->type_name("NAME")
      ->check(one_of(names, "a built-in soil"));
  // Typing the default value leaves the same number as typing nothing, which is why capture_given
  // asks the command whether the option was given instead of comparing values.
  command.add_option("--capacity", c.capacity, "volumetric heat capacity (J/(cm³·K))")
      ->type_name("NUMBER")
      ->capture_default_str()
      ->check(number_above_zero());
  command.add_option("--conductivity", c.conductivity, "thermal conductivity (J/(cm·h·K))")
      ->type_name("NUMBER")
      ->capture_default_str()
      ->check(number_above_zero());
  command.add_option("--theta", c.theta, "weight of the new time level: 0 explicit, 1 implicit")
      ->type_name("NUMBER")
      ->capture_default_str()
      ->check(number_from_to(0, 1));
  // The check sees this value alone, so it can demand a positive spacing but not enforce the node
  // count, which also depends on --depth.
  command.add_option("--dz", c.dz, "node spacing (cm); depth/dz nodes, 1 to 100")
      ->type_name("CM")
      ->capture_default_str()
      ->check(number_above_zero());
  command.add_option("--depth", c.depth, "depth of the soil column (cm)")
      ->type_name("CM")
      ->capture_default_str()
      ->check(number_above_zero());
  command
      .add_option("--days", c.days,
                  "run length in days of 24 h; steps until the model time reaches it "
                  "(at most 10 million steps)")
      ->type_name("NUMBER")
      ->capture_default_str()
      ->check(number_above_zero());
  command
      .add_option("--boundary", options.boundary,
                  "boundary values in the old-time part of the first and last rows: soiltemp "
                  "(the new ones, as soiltemp does) or textbook (the old ones)")
      ->type_name("NAME")
      ->capture_default_str()
      ->check(one_of({"soiltemp", "textbook"}, "a boundary treatment"));
  add_time_step_options(command, options);
  add_surface_options(command, options);
  add_column_options(command, options);
  add_dir_option(command, options.dir);
  command.add_flag("--gif", options.gif, "also draw profile.gif, the profile over the run");
  command
      .add_option("--case", options.case_file,
                  "run the case a run's case.json holds again; options given besides override it")
      ->type_name("FILE")
      ->check(not_empty("a case file"));
}

// The switch has no default label, so compilers that warn about unhandled enumerators can point
// out a new field that lacks a name here.
std::string option_of_field(CaseField field) {
  switch (field) {
    case CaseField::capacity: return "--capacity";
    case CaseField::conductivity: return "--conductivity";
    case CaseField::theta: return "--theta";
    case CaseField::dt_factor: return "--dt-factor";
    case CaseField::dt: return "--dt";
    case CaseField::mesh_ratio: return "--mesh-ratio";
    case CaseField::dz: return "--dz";
    case CaseField::depth: return "--depth";
    case CaseField::days: return "--days";
    case CaseField::layers: return "--layer";
    case CaseField::soils: return "the soils";
  }
  return {};
}

// Call after the parse, as the counts are 0 before it. The two flags are set either way, but
// time_step_option is written only when --dt or --mesh-ratio was given and otherwise keeps its
// value. Those two exclude each other, so at most one name matches.
void capture_given(const CLI::App& command, RunOptions& options) {
  options.capacity_given = command.count("--capacity") > 0;
  options.conductivity_given = command.count("--conductivity") > 0;
  for (const char* name : {"--dt", "--mesh-ratio"}) {
    if (command.count(name) > 0) {
      options.time_step_option = name;
    }
  }
}

SoilCase resolve_case(const RunOptions& options) {
  // Works on a copy, so options stays as parsed and a second call does not append the layers
  // twice.
  SoilCase c = options.lab_case;
  // With --soil and --capacity 2, the capacity stays 2 and the conductivity comes from the soil. A
  // name that finds no soil leaves both numbers as they are.
  if (const Soil* soil = find_soil(options.soil); soil != nullptr) {
    if (!options.capacity_given) {
      c.capacity = soil->capacity;
    }
    if (!options.conductivity_given) {
      c.conductivity = soil->conductivity;
    }
  }
  c.boundary = choice_named(boundary_names, options.boundary).value_or(BoundaryTreatment::soiltemp);
  for (const std::string& text : options.layers) {
    SoilLayer layer;
    // The result is not tested: a word that came through --layer has already passed layer_check,
    // which calls this same function.
    read_layer(text, layer);
    c.layers.push_back(layer);
  }
  // "no-flux" selects its named kind, while "8.5" matches no name and becomes a fixed bottom held
  // at 8.5 °C.
  if (const auto named = choice_named(bottom_names, options.bottom)) {
    c.bottom = *named;
  } else {
    c.bottom = BottomKind::fixed;
    c.bottom_C = read_finite_number(options.bottom).value_or(0.0);
  }
  // A recognised name leaves c.start as lab_case has it; a temperature such as "15" switches to a
  // uniform start at that value.
  if (!choice_named(start_names, options.initial)) {
    c.start = StartKind::uniform;
    c.initial_C = read_finite_number(options.initial).value_or(0.0);
  }
  return c;
}
