/*
 * Builds the one table that ties each soillab run option to its help, its check, the member it is
 * stored in and the test for writing it to case.json, and turns the stored options into a
 * SoilCase. Lookups by name, by CaseField and by water option all walk that table, which is built
 * at its first use and constant afterwards. A word passes its row's check first and is stored as a
 * number or as text; resolve_case later reads the text again, so it counts on words that have been
 * checked. A --layer word goes through read_layer both times, so the check and the result cannot
 * disagree.
 */
#include "run_case/run_options.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "command_line/checks.hpp"
#include "model/soil.hpp"
#include "text/numbers.hpp"

namespace {

// A temperature, or one of names: "closed-form, no-flux or a temperature
// from -100 to 100".
CLI::Validator name_or_temperature(const std::vector<std::string>& names) {
  std::string what;
  for (const std::string& name : names) {
    what += name + ", ";
  }
  // Each name brought its own ", ", so the last two characters go: one name "closed-form" makes
  // "closed-form, " of 13 characters, cut to 11 before the temperature part is added.
  what = what.substr(0, what.size() - 2) + " or a temperature from -100 to 100";
  // The lambda keeps copies of names and what because the validator outlives this call. A name
  // must match letter for letter, both ends of the range are accepted, and an empty result means
  // the word passed.
  return CLI::Validator(
      [names, what](std::string& text) {
        const auto value = read_finite_number(text);
        const bool named = std::find(names.begin(), names.end(), text) != names.end();
        return named || (value && *value >= -100 && *value <= 100)
                   ? std::string()
                   : in_quotes(text) + " is not " + what;
      },
      "", what);
}

// Checks one --layer word. read_layer alone decides whether it is accepted; everything after it
// only picks the most telling message, from the particular mistakes to the general form. Whether
// depths increase from layer to layer cannot be seen here, since each word comes alone.
CLI::Validator layer_check() {
  return CLI::Validator(
      [](std::string& text) {
        SoilLayer layer;
        if (read_layer(text, layer)) {
          return std::string();
        }
        // A word where a soil goes, after a good depth: an unknown soil.
        const std::size_t colon = text.find(':');
        // Without a colon both rest and soil are empty, which keeps the messages about soils and
        // water from being chosen. With "10:clay:water=0.3", rest is "clay:water=0.3" and soil is
        // "clay".
        const std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
        const std::string soil = rest.substr(0, rest.find(':'));
        // An unreadable depth is an empty optional, which never equals 0.0, so only a depth that
        // really reads as zero gets this message.
        if (colon != std::string::npos && read_finite_number(text.substr(0, colon)) == 0.0) {
          const Soil* named = find_soil(soil);
          return in_quotes(text) + ": the soil from 0 cm is the surface soil; give it as " +
                 (named != nullptr ? "--soil " + named->name : "--capacity and --conductivity");
        }
        // value_or(0) puts an unreadable depth with the ones that are not positive; both end at
        // the general message.
        const bool good_depth = read_finite_number(text.substr(0, colon)).value_or(0) > 0;
        // A comma marks a CAPACITY,CONDUCTIVITY pair and a bare number a pair without its second
        // half. Neither is a misspelt soil name, so "10:1.2" goes on to the general message.
        if (good_depth && !soil.empty() && soil.find(',') == std::string::npos &&
            !read_finite_number(soil) && find_soil(soil) == nullptr) {
          return in_quotes(text) + ": " + soil + " is not a built-in soil (" + soil_names() + ")";
        }
        if (good_depth && rest.find(':') != std::string::npos) {
          std::string names;
          // The names come from the option table itself, so this may run only once the table is
          // complete. It does, because the rows hold layer_check uncalled and this lambda runs
          // only when a word is checked.
          for (const auto& [name, member] : water_option_names()) {
            names += (names.empty() ? "" : ", ") + name;
          }
          return in_quotes(text) + ": after the soil come its water's numbers as :NAME=NUMBER, " +
                 "each name once, one of " + names;
        }
        return in_quotes(text) + " is not DEPTH:SOIL or DEPTH:CAPACITY,CONDUCTIVITY";
      },
      "", "DEPTH:SOIL or DEPTH:CAPACITY,CONDUCTIVITY");
}

std::vector<std::string> soil_name_list() {
  std::vector<std::string> names;
  for (const Soil& soil : built_in_soils()) {
    names.push_back(soil.name);
  }
  return names;
}

// The in_case of options that case.json holds whatever their value. An in_case that returns false
// differs from an empty one: the first leaves the key out of the file but still lets it be read,
// the second makes CaseReader refuse the option outside the command line.
bool always(const RunOptions&) {
  return true;
}

// Any finite number: what a value may be is the case's own check
// (check_case), which says it in the model's words.
CLI::Validator finite_number() {
  return CLI::Validator(
      [](std::string& text) {
        return read_finite_number(text) ? std::string() : in_quotes(text) + " is not a number";
      },
      "", "a number");
}

// A number of the case, shown with its default, checked by check.
RunOption number(std::string name, std::string value_name, std::string help, std::string label,
                 double SoilCase::*member, std::function<CLI::Validator()> check,
                 std::optional<CaseField> field) {
  // The values go by position: target, check, show_default, field, in_case, group, replaces.
  // Callers that need another in_case, group or show_default change rows.back() straight after the
  // push, before another row takes that place.
  return {std::move(name),
          std::move(value_name),
          std::move(help),
          std::move(label),
          member,
          std::move(check),
          true,
          field,
          always,
          "",
          {}};
}

// The soil: by name, or its numbers; case.json holds a number only where the
// soil's own was replaced, or no soil was named.
void add_soil_rows(std::vector<RunOption>& rows) {
  // The last list is what the soil brings the value of. With --soil on the command line,
  // CaseReader passes over a capacity or conductivity in the case file beneath, which would
  // otherwise override the newly named soil's own numbers.
  rows.push_back({"soil",
                  "NAME",
                  "built-in soil (soillab soils lists them); sets --capacity and "
                  "--conductivity, which override it when given [default: reference]",
                  "soil",
                  &RunOptions::soil,
                  [] { return one_of(soil_name_list(), "a built-in soil", Capitals::any); },
                  false,
                  std::nullopt,
                  [](const RunOptions& o) { return !o.soil.empty(); },
                  "",
                  {"capacity", "conductivity"}});
  rows.back().choices = soil_name_list();
  rows.push_back(number("capacity", "NUMBER", "volumetric heat capacity (J/(cm³·K))",
                        "heat capacity (J/(cm³·K))", &SoilCase::capacity, number_above_zero,
                        CaseField::capacity));
  // With no soil named the number is always written. With one named it is written only if given,
  // since resolve_case takes the other from the soil again when the file is read back.
  rows.back().in_case = [](const RunOptions& o) { return o.soil.empty() || o.capacity_given; };
  rows.push_back(number("conductivity", "NUMBER", "thermal conductivity (J/(cm·h·K))",
                        "conductivity (J/(cm·h·K))", &SoilCase::conductivity, number_above_zero,
                        CaseField::conductivity));
  rows.back().in_case = [](const RunOptions& o) { return o.soil.empty() || o.conductivity_given; };
}

// The top soil's water and how it freezes; case.json holds them for a soil
// that holds water (check_case refuses them without it).
void add_water_rows(std::vector<RunOption>& rows) {
  // Adds one row of the top soil's water. Its target type, double Water::*, is also what
  // water_option_names picks out, so a row added here becomes a name that a --layer word accepts
  // after its soil. The five rows share one in_case: they are written together or not at all.
  const auto water = [&](std::string name, std::string value_name, std::string help,
                         std::string label, double Water::*member, CaseField field) {
    rows.push_back({std::move(name),
                    std::move(value_name),
                    std::move(help),
                    std::move(label),
                    member,
                    finite_number,
                    true,
                    field,
                    [](const RunOptions& o) { return holds_water(o.lab_case.water); },
                    "",
                    {}});
  };
  water("water", "THETA",
        "volumetric water content θw (cm³/cm³) of the top soil, which freezes with its latent "
        "heat (334 J/g); 0: a dry soil, conduction alone",
        "water content θw (cm³/cm³)", &Water::content, CaseField::water);
  rows.back().show_default = false;
  water("freezing-point", "C", "temperature (°C) at and above which all the water is liquid",
        "freezing point (°C)", &Water::freezing_point_C, CaseField::freezing_point);
  water("freezing-range", "C",
        "degrees below the freezing point over which the water freezes, its liquid part "
        "falling linearly; 0: all of it at the freezing point",
        "freezing range (°C)", &Water::freezing_range_C, CaseField::freezing_range);
  water("frozen-capacity", "NUMBER",
        "frozen soil's heat capacity (J/(cm³·K)); 0: the water's as ice, C + θw·ρw·(c_ice − "
        "c_water)",
        "frozen heat capacity (J/(cm³·K), 0 derived)", &Water::frozen_capacity,
        CaseField::frozen_capacity);
  water("frozen-conductivity", "NUMBER",
        "frozen soil's conductivity (J/(cm·h·K)); 0: the geometric-mean rule, "
        "λ·(λ_ice/λ_water)^θw",
        "frozen conductivity (J/(cm·h·K), 0 derived)", &Water::frozen_conductivity,
        CaseField::frozen_conductivity);
}

// The weight and one of three ways to set the time step; case.json holds
// the one that was used.
void add_scheme_rows(std::vector<RunOption>& rows) {
  rows.push_back(number(
      "theta", "NUMBER", "weight of the new time level: 0 explicit, 1 implicit",
      "weight of the new time level θ", &SoilCase::theta, [] { return number_from_to(0, 1); },
      CaseField::theta));
  // Makes an in_case that is true only for the option that set the step. The text needs its
  // dashes, because CaseReader::store records "--" and the row's name. Only the pointer is
  // captured, so it must be a string literal.
  const auto time_step = [](const char* option) {
    return [option](const RunOptions& o) { return o.time_step_option == option; };
  };
  // A factor of 1 gives dt = dz²/(2κ), a mesh ratio of 0.5, which is the well-known stability
  // limit of the explicit scheme (theta 0).
  rows.push_back(number("dt-factor", "NUMBER",
                        "time step as a multiple of dz²/(2·κ) of the top soil: its mesh ratio "
                        "κ·dt/dz² is half of it",
                        "time step / (dz²/2κ)", &SoilCase::dt_factor, number_above_zero,
                        CaseField::dt_factor));
  rows.back().in_case = time_step("--dt-factor");
  rows.push_back(number("dt", "H", "time step (h), instead of --dt-factor", "time step (h)",
                        &SoilCase::dt_h, number_above_zero, CaseField::dt));
  rows.back().in_case = time_step("--dt");
  rows.push_back(number("mesh-ratio", "R",
                        "the largest mesh ratio κ·dt/dz² of the column's soils, instead of "
                        "--dt-factor",
                        "largest mesh ratio κ·dt/dz²", &SoilCase::mesh_ratio, number_above_zero,
                        CaseField::mesh_ratio));
  rows.back().in_case = time_step("--mesh-ratio");
  // These are the last three rows pushed: after 3 soil rows, 5 water rows and theta, places 9, 10
  // and 11 of 12. A row pushed in between would shift them, and a push while the pointers are in
  // use could leave them dangling. The shared group makes CaseReader refuse two of them together
  // and lets one on the command line override whichever the case file holds.
  for (RunOption* row : {&rows[rows.size() - 3], &rows[rows.size() - 2], &rows.back()}) {
    row->group = "time step";
  }
  // dt and mesh-ratio each stand in for dt-factor, so only that one is shown with a default.
  for (RunOption* row : {&rows[rows.size() - 2], &rows.back()}) {
    row->show_default = false;
  }
}

// The grid, the run's length and the boundary treatment.
void add_grid_rows(std::vector<RunOption>& rows) {
  rows.push_back(number("dz", "CM", "node spacing (cm); depth/dz interior nodes",
                        "node spacing (cm)", &SoilCase::dz, number_above_zero, CaseField::dz));
  rows.push_back(number("depth", "CM", "depth of the soil column (cm), at least 1",
                        "column depth (cm)", &SoilCase::depth, number_above_zero,
                        CaseField::depth));
  // A row's check sees one word, so a limit that joins several options, such as the number of
  // steps from days and dt, cannot be tested here.
  rows.push_back(number("days", "NUMBER",
                        "run length in days of 24 h; steps until the model time reaches it "
                        "(at most 10 million steps)",
                        "days", &SoilCase::days, number_above_zero, CaseField::days));
  // Kept as the word given and turned into a BoundaryTreatment by resolve_case. With no CaseField,
  // option_of_field never names this row.
  rows.push_back({"boundary",
                  "NAME",
                  "boundary values in the old-time part of the first and last rows: soiltemp "
                  "(the new ones, as soiltemp does) or textbook (the old ones)",
                  "boundary treatment",
                  &RunOptions::boundary,
                  [] { return one_of(names_of(boundary_names), "a boundary treatment"); },
                  true,
                  std::nullopt,
                  always,
                  "",
                  {}});
  rows.back().choices = names_of(boundary_names);
}

// The surface: its mean, its daily wave and a yearly wave.
void add_surface_rows(std::vector<RunOption>& rows) {
  rows.push_back(number(
      "mean", "C", "mean surface temperature (°C)", "surface mean (°C)", &SoilCase::mean_C,
      [] { return number_from_to(-100, 100); }, std::nullopt));
  rows.push_back(number(
      "swing", "C", "half the daily range of the surface (°C)", "daily swing ± (°C)",
      &SoilCase::swing_C, [] { return number_from_to(0, 100); }, std::nullopt));
  rows.push_back(number("period", "H",
                        "period of the surface wave (h); without it ω = 3.14/12 as in soiltemp, "
                        "with it 2π/period",
                        "period (h)", &SoilCase::period_h, number_above_zero, std::nullopt));
  rows.back().show_default = false;
  // A period of 0 stands for none given. The check refuses 0, so a period that was given is always
  // written, and read_case_summary takes a missing key as a reason to leave the angular frequency
  // alone.
  rows.back().in_case = [](const RunOptions& o) { return o.lab_case.period_h > 0; };
  rows.push_back(number(
      "annual-swing", "C", "half the yearly range (°C)", "yearly swing ± (°C)",
      &SoilCase::annual_swing_C, [] { return number_from_to(0, 100); }, std::nullopt));
  // Days count from 1, so the peak lies at 24·(D − 1) hours, as read_case_summary works it out:
  // day 15 peaks at 336 h.
  rows.push_back(number(
      "annual-peak-day", "D",
      "day of the year at whose start the yearly wave peaks (day 1 starts at "
      "t = 0)",
      "day of the yearly peak", &SoilCase::annual_peak_day, [] { return number_from_to(1, 366); },
      std::nullopt));
}

// The column below the top soil: layers, bottom and start.
void add_column_rows(std::vector<RunOption>& rows) {
  // The target is a list, so the option may be repeated and each word is appended. A case without
  // layers writes an empty list, which read_key walks without reading anything, so it comes back
  // as no layers.
  rows.push_back({"layer",
                  "DEPTH:SOIL",
                  "from DEPTH (cm) down, another soil: DEPTH:SOIL or DEPTH:CAPACITY,CONDUCTIVITY, "
                  "then its own water if it holds any, as the water options name it "
                  "(10:clay-saturated:water=0.3:freezing-range=1); repeat for more, depths "
                  "increasing",
                  "layers",
                  &RunOptions::layers,
                  layer_check,
                  false,
                  CaseField::layers,
                  always,
                  "",
                  {}});
  // The word is stored as it was given, name or number, and resolve_case tells the two apart.
  // choices holds the names alone, although a temperature is accepted as well.
  rows.push_back({"bottom",
                  "WHAT",
                  "below the column: closed-form (a deep soil), no-flux, or a temperature (°C) "
                  "held on its bottom face",
                  "bottom",
                  &RunOptions::bottom,
                  [] { return name_or_temperature(names_of(bottom_names)); },
                  true,
                  std::nullopt,
                  always,
                  "",
                  {}});
  rows.back().choices = names_of(bottom_names);
  rows.push_back({"initial",
                  "WHAT",
                  "the start: closed-form (the periodic state at t = 0) or a uniform temperature "
                  "(°C)",
                  "start",
                  &RunOptions::initial,
                  [] { return name_or_temperature(names_of(start_names)); },
                  true,
                  std::nullopt,
                  always,
                  "",
                  {}});
  rows.back().choices = names_of(start_names);
}

// What the run measures and draws beyond the case itself.
void add_report_rows(std::vector<RunOption>& rows) {
  // Left out of case.json when the start is the periodic state, for which resolve_run_case refuses
  // any tolerance but the default. It is stored as text, so the file repeats the word as it was
  // given.
  rows.push_back(
      {"settle",
       "C",
       "for a start that is not the periodic state: the summary says when the run "
       "stays within C °C of the same grid and step started from its periodic state",
       "settling tolerance (°C)",
       &RunOptions::settle,
       number_above_zero,
       true,
       std::nullopt,
       [](const RunOptions& o) { return o.initial != name_of(start_names, StartKind::periodic); },
       "",
       {}});
  // The whole list is one word, so a second --depths is refused rather than added. The check's
  // upper bound is only a wide one: the column's real bottom depends on other options, and
  // run_problem compares the depths with it later.
  rows.push_back({"depths",
                  "LIST",
                  "the report's temperature-against-time depths (cm), e.g. 2,10,25: the "
                  "nearest node each [default: those nearest 1, 5, 9 and 15]",
                  "time panel depths (cm)",
                  &RunOptions::depths,
                  [] { return number_list_from_to(0, 1e6); },
                  false,
                  std::nullopt,
                  [](const RunOptions& o) { return !o.depths.empty(); },
                  "",
                  {}});
}

// Where the run goes and what else it draws: not part of the case.
void add_run_rows(std::vector<RunOption>& rows) {
  // The empty in_case of this row and the two after it keeps them out of case.json and makes
  // CaseReader refuse them from a case file or a link.
  rows.push_back({"dir",
                  "PATH",
                  std::string(dir_option_help),
                  "run directory",
                  &RunOptions::dir,
                  [] { return not_empty("a directory path"); },
                  false,
                  std::nullopt,
                  {},
                  "",
                  {}});
  // A flag: it has no value name and no check, and CaseReader::store sets it to true whatever word
  // comes with it.
  rows.push_back({"gif",
                  "",
                  "also draw profile.gif, the profile over the run",
                  "animation",
                  &RunOptions::gif,
                  {},
                  false,
                  std::nullopt,
                  {},
                  "",
                  {}});
  // Since a case file may not hold this option, one case file cannot lead to another.
  rows.push_back({"case",
                  "FILE",
                  "run the case a run's case.json holds again; options given besides override it",
                  "case file",
                  &RunOptions::case_file,
                  [] { return not_empty("a case file"); },
                  false,
                  std::nullopt,
                  {},
                  "",
                  {}});
}

// The order of the calls is the order of the table, and so of the keys in case.json, which
// case_json writes as it walks the rows. Names must be unique, because run_option stops at the
// first match.
std::vector<RunOption> make_table() {
  std::vector<RunOption> rows;
  for (const auto add : {add_soil_rows, add_water_rows, add_scheme_rows, add_grid_rows,
                         add_surface_rows, add_column_rows, add_report_rows, add_run_rows}) {
    add(rows);
  }
  return rows;
}

}  // namespace

// The table is built once, on the first call, and never changes, so pointers to its rows stay
// valid to the end of the program. Nothing that make_table calls may call this function, since
// entering a static's initialisation again from within it is undefined.
const std::vector<RunOption>& run_option_table() {
  static const std::vector<RunOption> table = make_table();
  return table;
}

// Takes the name without its dashes ("theta") and returns null for an unknown one, which
// CaseReader turns into its refusal with a suggestion.
const RunOption* run_option(const std::string& name) {
  for (const RunOption& row : run_option_table()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// The type of the member decides, so a new list option needs no flag of its own for CaseReader to
// accept it more than once.
bool is_list(const RunOption& row) {
  return std::holds_alternative<std::vector<std::string> RunOptions::*>(row.target);
}

// Reads the member from a freshly made RunOptions, so the defaults live in the initialisers alone.
// Lists and flags give "". std::visit needs one return type from all the branches, hence the
// explicit std::string().
std::string default_word(const RunOption& row) {
  const RunOptions defaults;
  return std::visit(
      Overloaded{[&](double SoilCase::*m) { return exact_number(defaults.lab_case.*m); },
                 [&](double Water::*m) { return exact_number(defaults.lab_case.water.*m); },
                 [&](std::string RunOptions::*m) { return defaults.*m; },
                 [&](std::vector<std::string> RunOptions::*) { return std::string(); },
                 [&](bool RunOptions::*) { return std::string(); }},
      row.target);
}

const std::vector<std::pair<std::string, double Water::*>>& water_option_names() {
  static const std::vector<std::pair<std::string, double Water::*>> names = [] {
    std::vector<std::pair<std::string, double Water::*>> list;
    for (const RunOption& row : run_option_table()) {
      // get_if gives null for a row whose target is of another type, which leaves just the Water
      // rows, in table order.
      if (const auto* member = std::get_if<double Water::*>(&row.target)) {
        list.emplace_back(row.name, *member);
      }
    }
    return list;
  }();
  return names;
}

namespace {

// A layer's water after its soil: ":water=0.3:freezing-range=1", each name
// one of the water options' at most once; false when a part is not.
bool read_layer_water(const std::string& text, Water& water) {
  std::vector<std::string> seen;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(':', at + 1), text.size());
    const std::string part = text.substr(at + 1, end - at - 1);
    const std::size_t equals = part.find('=');
    // Without "=" the number is sought in an empty rest. Plain equals + 1 would wrap from npos to
    // 0 and take the name itself for the value.
    const auto value =
        read_finite_number(part.substr(equals == std::string::npos ? part.size() : equals + 1));
    const std::string name = part.substr(0, equals);
    const auto& names = water_option_names();
    const auto known = std::find_if(names.begin(), names.end(),
                                    [&](const auto& entry) { return entry.first == name; });
    // A trailing colon, as in "10:clay:", leaves an empty name that no option has, so it is
    // refused too.
    if (text[at] != ':' || !value || known == names.end() ||
        std::find(seen.begin(), seen.end(), name) != seen.end()) {
      return false;
    }
    // Any finite number is stored, as for the top soil's own water options; its range is not
    // looked at here.
    water.*(known->second) = *value;
    seen.push_back(name);
    at = end;
  }
  return true;
}

}  // namespace

// Reads DEPTH:SOIL or DEPTH:CAPACITY,CONDUCTIVITY, each with optional water after it. layer is
// assigned only on success, so a refused word leaves it untouched.
bool read_layer(const std::string& text, SoilLayer& layer) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    return false;
  }
  const auto depth = read_finite_number(text.substr(0, colon));
  // Where the water part starts, or the text's end if there is none. In "10:clay:water=0.3" the
  // colons are at 2 and 7, so the soil is the 4 characters from 3.
  const std::size_t water_at = std::min(text.find(':', colon + 1), text.size());
  const std::string soil = text.substr(colon + 1, water_at - colon - 1);
  Water water;
  if (!depth || *depth <= 0 || !read_layer_water(text.substr(water_at), water)) {
    return false;
  }
  // A built-in name is tried before the pair of numbers, and the layer takes the name as the soil
  // spells it. A layer given by numbers has an empty name.
  if (const Soil* named = find_soil(soil); named != nullptr) {
    layer = {*depth, named->capacity, named->conductivity, named->name, water};
    return true;
  }
  const std::size_t comma = soil.find(',');
  const auto capacity = read_finite_number(soil.substr(0, comma));
  // Without a comma the whole text was read as the capacity, so the conductivity is left empty and
  // the word is refused.
  const auto conductivity =
      comma == std::string::npos ? std::nullopt : read_finite_number(soil.substr(comma + 1));
  if (!capacity || !conductivity || *capacity <= 0 || *conductivity <= 0) {
    return false;
  }
  layer = {*depth, *capacity, *conductivity, "", water};
  return true;
}

// The option a problem of the case is reported under. The soils together belong to no single
// option, so they get words without dashes, which resolve_run_case recognises and maps to "soil".
// Rows without a field never match, and a field no row has gives "".
std::string option_of_field(CaseField field) {
  if (field == CaseField::soils) {
    return "the soils";
  }
  for (const RunOption& row : run_option_table()) {
    if (row.field == field) {
      return "--" + row.name;
    }
  }
  return {};
}

SoilCase resolve_case(const RunOptions& options) {
  SoilCase c = options.lab_case;
  if (const Soil* soil = find_soil(options.soil); soil != nullptr) {
    // The given flags decide, not the order of the options: --capacity before or after --soil
    // keeps its number either way.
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
    // The result is not looked at, so every word in options.layers must have passed layer_check,
    // which runs this same read_layer.
    read_layer(text, layer);
    c.layers.push_back(layer);
  }
  // A name sets only the kind; any other word is a temperature held on the bottom face, so "12"
  // gives BottomKind::fixed at 12 °C.
  if (const auto named = choice_named(bottom_names, options.bottom)) {
    c.bottom = *named;
  } else {
    c.bottom = BottomKind::fixed;
    c.bottom_C = read_finite_number(options.bottom).value_or(0.0);
  }
  // Only a temperature changes the start here; a name leaves it as lab_case has it.
  if (!choice_named(start_names, options.initial)) {
    c.start = StartKind::uniform;
    c.initial_C = read_finite_number(options.initial).value_or(0.0);
  }
  return c;
}

std::string soil_label(const RunOptions& options, const SoilCase& c) {
  if (!options.soil.empty()) {
    std::string label = options.soil;
    // A number given beside the soil is noted, since the name alone would no longer describe it:
    // "clay-saturated, --capacity given".
    if (options.capacity_given) label += ", --capacity given";
    if (options.conductivity_given) label += ", --conductivity given";
    return label;
  }
  const SoilCase standard;
  // The comparison is exact, so numbers typed in that equal the defaults are still called
  // reference; a difference in either makes the soil custom.
  return c.capacity == standard.capacity && c.conductivity == standard.conductivity ? "reference"
                                                                                    : "custom";
}
