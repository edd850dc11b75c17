#include "lab/run_options.hpp"

#include <charconv>
#include <cmath>
#include <sstream>

#include "lab/soils.hpp"
#include "text/numbers.hpp"

namespace {

// The number that text spells, when it is all of text and finite.
bool read_finite_number(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes no plus sign, but people write one (and not "+-1").
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') {
    ++first;
  }
  const auto result = std::from_chars(first, last, value);
  return first != last && result.ec == std::errc{} && result.ptr == last && std::isfinite(value);
}

std::string shown_value(const std::string& text) {
  return text.empty() ? "an empty value" : text;
}

// A check named accepts that rejects text for which fits is false.
template <typename Fits>
CLI::Validator check_named(const std::string& accepts, Fits fits) {
  return CLI::Validator(
      [accepts, fits](std::string& text) {
        return fits(text) ? std::string() : shown_value(text) + " is not " + accepts;
      },
      "", accepts);
}

}  // namespace

CLI::Validator number_from_to(double low, double high) {
  return check_named("a number from " + short_number(low) + " to " + short_number(high),
                     [low, high](const std::string& text) {
                       double value = 0;
                       return read_finite_number(text, value) && value >= low && value <= high;
                     });
}

CLI::Validator number_above_zero() {
  return check_named("a number above 0", [](const std::string& text) {
    double value = 0;
    return read_finite_number(text, value) && value > 0;
  });
}

CLI::Validator one_of(const std::vector<std::string>& names, const std::string& what) {
  std::string list;
  for (std::size_t k = 0; k < names.size(); ++k) {
    list += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
  }
  return check_named(what + ": " + list, [names](const std::string& text) {
    for (const auto& name : names) {
      if (text == name) {
        return true;
      }
    }
    return false;
  });
}

std::string accepted_by(const CLI::Option& option) {
  // get_validator is not const in this CLI11 (looking does not change it),
  // and it throws for an option without a check.
  auto& changeable = const_cast<CLI::Option&>(option);
  try {
    return changeable.get_validator(0)->get_name();
  } catch (const CLI::OptionNotFound&) {
    return {};
  }
}

void add_dir_option(CLI::App& command, std::string& dir) {
  command
      .add_option("--dir", dir, "run directory, new or empty [default: a new runs/<date-time>/]")
      ->type_name("PATH")
      ->check(
          check_named("a directory path", [](const std::string& text) { return !text.empty(); }));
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
