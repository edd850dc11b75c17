/*
 * Computes the scheme's flux through each face from neighbouring temperatures, then pairs selected
 * faces with the periodic state's flux, flipping both signs.
 */
#include "model/profile_flux.hpp"

std::vector<double> profile_flux(const Column& column, const double* T) {
  std::vector<double> flux(static_cast<std::size_t>(column.N) + 1);
  // T must hold N + 2 values, both boundary nodes included.
  for (int i = 0; i <= column.N; ++i) {
    // conductance is λ/dz²: times dz gives λ/dz.
    flux[i] = column.conductance[i] * column.dz * (T[i + 1] - T[i]);
  }
  return flux;
}

std::vector<FaceFlux> face_fluxes(const Column& column, const PeriodicState& state, const double* T,
                                  double time_h, int face_stride) {
  const std::vector<double> up = profile_flux(column, T);
  std::vector<FaceFlux> faces;
  faces.reserve(static_cast<std::size_t>(column.N / face_stride) + 2);
  const auto add = [&](int i) {
    const double z = i * column.dz;
    const double exact = periodic_flux(state, z, time_h, layer_at(state.column, z));
    faces.push_back({z, -up[static_cast<std::size_t>(i)] * watts_per_m2_in_one_j_per_cm2_h,
                     -exact * watts_per_m2_in_one_j_per_cm2_h});
  };
  for (int i = 0; i <= column.N; i += face_stride) {
    add(i);
  }
  // The stride can step over the bottom face: N = 10 with stride 4 visits 0, 4 and 8, so 10 is
  // added here.
  if (column.N % face_stride != 0) {
    add(column.N);
  }
  return faces;
}
