// Heat flux density from a profile: the numerical scheme's own flux through
// each face between neighbouring nodes, to set beside the periodic state's
// exact flux (periodic_flux) at the same depths.
//
// Units: cm, °C, J/(cm²·h); positive where temperature rises with depth
// (heat flowing up), the sign of λ·∂T/∂z.
#pragma once

#include <vector>

#include "model/grid.hpp"
#include "model/periodic_state.hpp"
#include "model/step_record.hpp"

// λ·(T[i+1] − T[i])/dz through face i, between nodes i and i + 1, at depth
// i·dz, for i = 0 … N: the conductance of the cells' half-cells in series,
// as the scheme steps with.
std::vector<double> profile_flux(const Column& column, const double* T);

// W/m² in one J/(cm²·h): 10⁴ cm² a m², 3,600 s an hour.
inline constexpr double watts_per_m2_in_one_j_per_cm2_h = 1e4 / 3600.0;

// The heat flux through faces 0, m, 2m, … and the bottom face N (always)
// at time_h, downward positive and in W/m² as a field's heat-flux plate
// reads it: the scheme's own beside the periodic state's at the same depth.
// A face between two layers has one flux, the same seen from either side:
// the scheme's conductance is their half-cells in series.
std::vector<FaceFlux> face_fluxes(const Column& column, const PeriodicState& state, const double* T,
                                  double time_h, int face_stride = 1);
