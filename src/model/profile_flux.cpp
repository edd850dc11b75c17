#include "model/profile_flux.hpp"

std::vector<double> profile_flux(const Column& column, const double* T) {
  std::vector<double> flux(static_cast<std::size_t>(column.N) + 1);
  for (int i = 0; i <= column.N; ++i) {
    // conductance is λ/dz²: times dz gives λ/dz.
    flux[i] = column.conductance[i] * column.dz * (T[i + 1] - T[i]);
  }
  return flux;
}
