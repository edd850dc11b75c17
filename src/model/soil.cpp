#include "model/soil.hpp"

#include <algorithm>
#include <cctype>

#include "model/standard_case.hpp"

namespace {

// Sand, clay (both 40 % pore space) and peat (80 %), dry and saturated, from
// the textbook table the README names. Heat capacities need no conversion
// (1 MJ/(m³·K) = 1 J/(cm³·K)); conductivities in W/(m·K) are multiplied by
// 36 (1 W/(m·K) = 3600 J/(h·m·K) = 36 J/(cm·h·K)), written out here so that
// the table shows 10.8 rather than 0.30·36 = 10.799999999999999.
struct TableRow {
  const char* name;
  double capacity;      // J/(cm³·K)
  double conductivity;  // J/(cm·h·K)
};
constexpr TableRow textbook_soils[] = {
    {"sand-dry", 1.28, 10.8},         // 0.30 W/(m·K)
    {"sand-saturated", 2.96, 79.2},   // 2.20 W/(m·K)
    {"clay-dry", 1.42, 9.0},          // 0.25 W/(m·K)
    {"clay-saturated", 3.10, 56.88},  // 1.58 W/(m·K)
    {"peat-dry", 0.58, 2.16},         // 0.06 W/(m·K)
    {"peat-saturated", 4.02, 18.0},   // 0.50 W/(m·K)
};

std::vector<Soil> make_soils() {
  std::vector<Soil> soils = {{"reference", standard::capacity, standard::conductivity}};
  for (const TableRow& row : textbook_soils) {
    soils.push_back({row.name, row.capacity, row.conductivity});
  }
  return soils;
}

}  // namespace

const std::vector<Soil>& built_in_soils() {
  static const std::vector<Soil> soils = make_soils();
  return soils;
}

const Soil* find_soil(const std::string& name) {
  const auto same_letters = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  for (const Soil& soil : built_in_soils()) {
    if (std::equal(soil.name.begin(), soil.name.end(), name.begin(), name.end(), same_letters)) {
      return &soil;
    }
  }
  return nullptr;
}

std::string soil_names() {
  std::string names;
  for (const Soil& soil : built_in_soils()) {
    names += (names.empty() ? "" : ", ") + soil.name;
  }
  return names;
}
