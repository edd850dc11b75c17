// One step of a run as a report sees it: the model time and the two
// profiles at the written nodes. soilview reads it from the exchange files,
// soillab from the model in memory.
#pragma once

#include <limits>
#include <vector>

// One node's temperatures at one time.
struct ProfileRow {
  double depth_cm = 0;       // depth below the surface (cm)
  double numerical_C = 0;    // temperature of the numerical scheme (°C)
  double closed_form_C = 0;  // closed-form temperature (°C)
  // Ice content (cm³ of ice per cm³ of soil) of a run whose soils hold
  // water; nan for a dry run.
  double ice = std::numeric_limits<double>::quiet_NaN();
};

// The heat flux through one cell face at one time.
struct FaceFlux {
  double depth_cm = 0;          // the face's depth (cm)
  double numerical_W_m2 = 0;    // the scheme's own flux through it, downward positive (W/m²)
  double closed_form_W_m2 = 0;  // the periodic state's flux at that depth (W/m²)
};

// One step of a run.
struct StepRecord {
  int step = 0;                  // 1 for the first step
  double time_h = 0;             // model time (h)
  std::vector<ProfileRow> rows;  // one row per written node, shallowest first
  double turnaround_us = 0;      // flag created to flag gone (µs); 0 when not measured
  // The surface temperature (°C) when the run knows it (the lab's do), so
  // that a profile can start at depth 0; nan when unknown (the exchange
  // files do not hand it over).
  double surface_C = std::numeric_limits<double>::quiet_NaN();
  // The temperature at the column's bottom face and that face's depth (cm),
  // when the run knows them (the lab's do); nan otherwise.
  double bottom_C = std::numeric_limits<double>::quiet_NaN();
  double bottom_cm = std::numeric_limits<double>::quiet_NaN();
  // The flux through the faces at depths 0, m·dz, 2m·dz, … down to the
  // bottom face, shallowest first, when the run knows it; empty otherwise.
  std::vector<FaceFlux> faces;
};
