#include "lab/run_options.hpp"

#include <vector>

#include "command_line/checks.hpp"
#include "lab/soils.hpp"

void add_dir_option(CLI::App& command, std::string& dir) {
  command
      .add_option("--dir", dir, "run directory, new or empty [default: a new runs/<date-time>/]")
      ->type_name("PATH")
      ->check(not_empty("a directory path"));
}

void add_run_options(CLI::App& command, RunOptions& options) {
  LabCase& c = options.lab_case;
  std::vector<std::string> names;
  for (const Soil& soil : built_in_soils()) {
    names.push_back(soil.name);
  }
  command
      .add_option("--soil", options.soil,
                  "built-in soil (soillab soils lists them); sets --capacity and "
                  "--conductivity, which override it when given [default: reference]")
      ->type_name("NAME")
      ->check(one_of(names, "a built-in soil"));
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
  command
      .add_option("--dt-factor", c.dt_factor,
                  "time step as a multiple of dz²/(2·κ): the mesh ratio κ·dt/dz² is half of it")
      ->type_name("NUMBER")
      ->capture_default_str()
      ->check(number_above_zero());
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
  add_dir_option(command, options.dir);
  command.add_flag("--gif", options.gif, "also draw profile.gif, the profile over the run");
}

void capture_given(const CLI::App& command, RunOptions& options) {
  options.capacity_given = command.count("--capacity") > 0;
  options.conductivity_given = command.count("--conductivity") > 0;
}

LabCase resolve_case(const RunOptions& options) {
  LabCase c = options.lab_case;
  if (const Soil* soil = find_soil(options.soil); soil != nullptr) {
    if (!options.capacity_given) {
      c.capacity = soil->capacity;
    }
    if (!options.conductivity_given) {
      c.conductivity = soil->conductivity;
    }
  }
  c.boundary =
      options.boundary == "textbook" ? BoundaryTreatment::textbook : BoundaryTreatment::soiltemp;
  return c;
}
