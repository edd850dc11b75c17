#include "model/interface_flux.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/case_stepper.hpp"

// Peat over saturated clay, and a third soil below: at each face the flux is
// one on both sides to rounding and within 1 % of the closed form's swing on
// a fine grid, while the gradients differ by the conductivities' ratio.
TEST(InterfaceWatch, FluxIsOneOnBothSidesAndTheGradientJumps) {
  SoilCase c;
  c.capacity = 0.58;
  c.conductivity = 2.16;
  c.layers = {{10.0, 3.0, 57.6, "clay"}, {20.0, 1.2, 4.0, "sand"}};
  c.dz = 0.25;
  c.theta = 0.5;
  c.boundary = BoundaryTreatment::textbook;
  c.days = 3;
  CaseStepper stepper(c);
  const CaseSetup& s = stepper.setup();
  InterfaceWatch watch(stepper.state(), s.N, c.dz, s.tend - 24);
  stepper.advance(max_run_steps, [&watch](const StepView& v) { watch.follow(v); });
  const std::vector<InterfaceSwing> faces = watch.swings();
  ASSERT_EQ(faces.size(), 2u);
  const double conductivity[] = {2.16, 57.6, 4.0};
  for (std::size_t j = 0; j < faces.size(); ++j) {
    const InterfaceSwing& f = faces[j];
    SCOPED_TRACE(f.depth_cm);
    EXPECT_EQ(f.depth_cm, 10.0 * static_cast<double>(j + 1));
    EXPECT_EQ(f.upper, j);
    EXPECT_EQ(f.lower, j + 1);
    EXPECT_NEAR(f.flux_above_W_m2, f.flux_below_W_m2, 1e-12 * f.flux_above_W_m2);
    EXPECT_NEAR(f.flux_above_W_m2, f.closed_form_W_m2, 0.01 * f.closed_form_W_m2);
    EXPECT_NEAR(f.gradient_above_C_cm / f.gradient_below_C_cm,
                conductivity[j + 1] / conductivity[j],
                1e-9 * conductivity[j + 1] / conductivity[j]);
  }
}
