// Heat flux density from a profile: the numerical scheme's own flux through
// each face between neighbouring nodes, to set beside the periodic state's
// exact flux (periodic_flux) at the same depths.
//
// Units: cm, °C, J/(cm²·h); positive where temperature rises with depth
// (heat flowing up), the sign of λ·∂T/∂z.
#pragma once

#include <vector>

#include "model/grid.hpp"

// λ·(T[i+1] − T[i])/dz through face i, between nodes i and i + 1, at depth
// i·dz, for i = 0 … N: the conductance of the cells' half-cells in series,
// as the scheme steps with.
std::vector<double> profile_flux(const Column& column, const double* T);
