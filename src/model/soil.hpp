// Soils: one soil's heat capacity and conductivity, a layer of it in a
// column, and the built-in soils (soiltemp's own and six from a published
// table of thermal properties: sand, clay and peat, each dry and saturated).
//
// Units: cm, J/(cm³·K), J/(cm·h·K).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/freezing.hpp"

// One built-in soil.
struct Soil {
  std::string name;         // "reference", "sand-dry", …
  double capacity = 0;      // volumetric heat capacity (J/(cm³·K))
  double conductivity = 0;  // thermal conductivity (J/(cm·h·K))
};

// One soil of a column, from top_cm down to the next layer's top. Made
// from its depth, capacity, conductivity and name as before, its water
// optional.
struct SoilLayer {
  SoilLayer() = default;
  SoilLayer(double top, double heat_capacity, double heat_conductivity, std::string soil_name,
            Water soil_water = {})
      : top_cm(top),
        capacity(heat_capacity),
        conductivity(heat_conductivity),
        name(std::move(soil_name)),
        water(soil_water) {}

  double top_cm = 0;        // depth of its upper face (cm); 0 for the first
  double capacity = 0;      // volumetric heat capacity (J/(cm³·K))
  double conductivity = 0;  // thermal conductivity (J/(cm·h·K))
  std::string name;         // a built-in soil's name, or "" for numbers given
  Water water;              // the water it holds; none by default
};

// Every built-in soil, reference (soiltemp's) first.
const std::vector<Soil>& built_in_soils();

// The soil of that name, in any mix of capitals ("Peat-Dry"), or nullptr.
const Soil* find_soil(const std::string& name);

// The names of the built-in soils joined by ", ".
std::string soil_names();
