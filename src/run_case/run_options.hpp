// soillab run's options, each declared once in a table: its name (--name on
// the command line, "name" in case.json and the page's link), its value,
// help, check, the field of the case it sets, the label a front end shows,
// and the options it cannot be given with. The command line, case.json, the
// page and the refusals' option names are all made from the table, and all
// read through one reader (run_case/case_reader.hpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model/soil_case.hpp"

// Declared only: CLI11 is the heaviest header the project reads (seconds a
// file), and most readers of the table never build a check.
namespace CLI {
class Validator;
}

// --dir's help: every soillab command that writes a run directory takes it.
inline constexpr const char* dir_option_help =
    "run directory, new or empty [default: a new runs/<date-time>/]";

// What soillab run was asked, on its command line, in a case file or by the
// page's link.
struct RunOptions {
  SoilCase lab_case;  // the case, before --soil is applied
  std::string soil;   // --soil, "" when not given
  std::string boundary{name_of(boundary_names, BoundaryTreatment::soiltemp)};  // --boundary
  std::string dir;                               // --dir, "" for a new runs/<date-time>/
  bool gif = false;                              // --gif
  bool capacity_given = false;                   // --capacity was given
  bool conductivity_given = false;               // --conductivity was given
  std::string time_step_option = "--dt-factor";  // which of --dt-factor, --dt, --mesh-ratio set dt
  std::string bottom{
      name_of(bottom_names, BottomKind::given)};  // --bottom: a name or a temperature
  std::string initial{
      name_of(start_names, StartKind::periodic)};  // --initial: a name or a temperature
  std::vector<std::string>
      layers;             // --layer DEPTH:SOIL[:water=θ…] or DEPTH:CAPACITY,CONDUCTIVITY[…]
  std::string case_file;  // --case FILE, "" when not given
  std::string settle = "0.1";  // --settle C: the settling measure's tolerance (°C)
  std::string depths;          // --depths LIST: the report's time panel depths (cm), "" default
};

// Where an option's value goes: a number of the case or of its top soil's
// water, a word or a list of words of the options, or a flag.
using RunOptionTarget = std::variant<double SoilCase::*, double Water::*, std::string RunOptions::*,
                                     std::vector<std::string> RunOptions::*, bool RunOptions::*>;

// One callable of several lambdas, for std::visit on a RunOptionTarget.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// One row of the table.
struct RunOption {
  std::string name;        // "theta": --theta, and case.json's key
  std::string value_name;  // "NUMBER", "" for a flag
  std::string help;
  std::string label;  // what a front end calls it: "weight of the new time level θ"
  RunOptionTarget target;
  std::function<CLI::Validator()> check;  // what it accepts; empty for none
  bool show_default = false;              // --help shows its default
  std::optional<CaseField> field;         // the field of the case it sets
  // Whether case.json holds it for these options; empty: never (--dir, --gif, --case).
  std::function<bool(const RunOptions&)> in_case;
  // The options' group of which at most one may be given ("time step"); "" for none.
  std::string group;
  // The options it brings its own values for, which a case file beneath it
  // does not set (a soil's capacity and conductivity).
  std::vector<std::string> replaces;
  // The names it takes, for a front end's choice: the soils, the boundary
  // treatments, the bottoms and starts by name (which also take a number).
  std::vector<std::string> choices{};
};

// Every option of soillab run, in the order --help and case.json list them.
const std::vector<RunOption>& run_option_table();

// The row named name ("theta"); nullptr for a name soillab run does not have.
const RunOption* run_option(const std::string& name);

// Whether a value of the row's option may be given again (--layer).
bool is_list(const RunOption& row);

// The row's default as its option's word ("0.5", "closed-form"); "" for a
// list or a flag.
std::string default_word(const RunOption& row);

// The case to run: --soil's capacity and conductivity unless given
// explicitly, the boundary treatment, bottom and start by name, the layers
// read from their words (each already checked by its option).
SoilCase resolve_case(const RunOptions& options);

// What the summary calls the soil: its name (with the numbers given beside
// it), "reference" or "custom".
std::string soil_label(const RunOptions& options, const SoilCase& c);

// The option that sets a field of the case ("--dz"); "the soils" for the
// column's soils together.
std::string option_of_field(CaseField field);

// A layer as --layer gives it, "DEPTH:SOIL" or "DEPTH:CAPACITY,CONDUCTIVITY",
// each optionally followed by its water as the top soil's options name it,
// ":water=0.3:freezing-range=1"; false when the text is none of these (or
// names no built-in soil). Each number is checked with the case
// (check_case), as the top soil's are.
bool read_layer(const std::string& text, SoilLayer& layer);

// The water options' names and the field of Water each sets, in the
// table's order: "water", "freezing-point", …
const std::vector<std::pair<std::string, double Water::*>>& water_option_names();
