// When a case's numbers cannot be accurate, whatever the scheme's stability:
// a time step too long for the surface's fastest wave, a node spacing too
// coarse for the depth that wave reaches, a layer face that the grid moves
// to a cell face. Each warning says what and by how much.
#pragma once

#include <string>
#include <vector>

#include "model/soil_case.hpp"

// A time step longer than this fraction of the shortest surface period
// resolves the wave's timing too coarsely.
inline constexpr double most_steps_fraction_of_period = 1.0 / 20;
// A node spacing coarser than this fraction of the shortest damping depth
// resolves its decay too coarsely.
inline constexpr double most_spacing_fraction_of_depth = 1.0 / 3;

// One reason a case's numbers are not accurate.
struct AccuracyWarning {
  std::string text;   // one sentence without a full stop: "the time step of 24 h is longer …"
  std::string brief;  // a few words for a picture's subtitle: "dt > period/20"
};

// The warnings of a checked case; none when the case is resolved.
std::vector<AccuracyWarning> accuracy_warnings(const SoilCase& c);

// The briefs joined by "; ".
std::string accuracy_brief(const std::vector<AccuracyWarning>& warnings);
