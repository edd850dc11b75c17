// soillab run's options, each declared once in a table: its name (--name on
// the command line, "name" in case.json), its value, help, check, the field
// of the case it sets and the label a front end shows. The command line,
// case.json, its reading back (--case) and the refusals' option names are
// all made from the table.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/soil_case.hpp"

// Declares --dir PATH on command: the run directory, new or empty; "" keeps
// the default, a new runs/<date-time>/.
void add_dir_option(CLI::App& command, std::string& dir);

// What soillab run was asked, on its command line or in a case file.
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
  std::vector<std::string> layers;  // --layer DEPTH:SOIL or DEPTH:CAPACITY,CONDUCTIVITY
  std::string case_file;            // --case FILE, "" when not given
  std::string settle = "0.1";       // --settle C: the settling measure's tolerance (°C)
  std::string depths;  // --depths LIST: the report's time panel depths (cm), "" default
};

// Where an option's value goes: a number of the case, a word or a list of
// words of the options, or a flag.
using RunOptionTarget = std::variant<double SoilCase::*, std::string RunOptions::*,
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
};

// Every option of soillab run, in the order --help and case.json list them.
const std::vector<RunOption>& run_option_table();

// Declares run's options on command, storing into options (which must
// outlive the parse). Call capture_given afterwards.
void add_run_options(CLI::App& command, RunOptions& options);

// --soil as the soil spells its name, whatever capitals it was given in.
void spell_soil_as_named(RunOptions& options);

// Notes which of --capacity and --conductivity, and which time-step
// option, the command line gave; spells --soil as the soil does.
void capture_given(const CLI::App& command, RunOptions& options);

// The case to run: --soil's capacity and conductivity unless given
// explicitly, the boundary treatment, bottom and start by name, the layers
// read from their words (each already checked by its option).
SoilCase resolve_case(const RunOptions& options);

// The option that sets a field of the case ("--dz"); "the soils" for the
// column's soils together.
std::string option_of_field(CaseField field);

// A layer as --layer gives it, "DEPTH:SOIL" or "DEPTH:CAPACITY,CONDUCTIVITY";
// false when the text is neither (or names no built-in soil).
bool read_layer(const std::string& text, SoilLayer& layer);
