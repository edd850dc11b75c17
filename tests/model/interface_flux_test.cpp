#include "model/interface_flux.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/case_stepper.hpp"

namespace {

// The swings at each layer face over a run's last day.
std::vector<InterfaceSwing> watch_last_day(const SoilCase& c) {
  CaseStepper stepper(c);
  InterfaceWatch watch(stepper.state(), stepper.cells(), stepper.setup().tend - 24);
  stepper.advance(max_run_steps, [&watch](const StepView& v) { watch.follow(v); });
  return watch.swings();
}

}  // namespace

// Peat over saturated clay, and a third soil below, on a fine grid: at each
// face the flux seen from each soil's own nodes agrees with the flux through
// the face and with the closed form to 1 %, while the gradients on the two
// sides differ by the conductivities' ratio.
TEST(InterfaceWatch, EachSideCarriesTheFluxAndTheGradientJumps) {
  SoilCase c;
  c.capacity = 0.58;
  c.conductivity = 2.16;
  c.layers = {{10.0, 3.0, 57.6, "clay"}, {20.0, 1.2, 4.0, "sand"}};
  c.dz = 0.25;
  c.theta = 0.5;
  c.boundary = BoundaryTreatment::textbook;
  c.days = 3;
  const std::vector<InterfaceSwing> faces = watch_last_day(c);
  ASSERT_EQ(faces.size(), 2u);
  const double conductivity[] = {2.16, 57.6, 4.0};
  for (std::size_t j = 0; j < faces.size(); ++j) {
    const InterfaceSwing& f = faces[j];
    SCOPED_TRACE(f.depth_cm);
    EXPECT_EQ(f.depth_cm, 10.0 * static_cast<double>(j + 1));
    EXPECT_EQ(f.upper, j);
    EXPECT_EQ(f.lower, j + 1);
    for (const double side : {f.flux_above_W_m2, f.flux_below_W_m2, f.face_W_m2}) {
      EXPECT_NEAR(side, f.closed_form_W_m2, 0.01 * f.closed_form_W_m2);
    }
    EXPECT_NEAR(f.gradient_above_C_cm / f.gradient_below_C_cm,
                conductivity[j + 1] / conductivity[j],
                0.01 * conductivity[j + 1] / conductivity[j]);
  }
}

// A layer the grid moves to a cell face is compared with the closed form at
// that face, inside the soil that holds it; a layer of two cells has too
// few nodes of its own to see its side alone.
TEST(InterfaceWatch, ComparesAtTheGridsFaceAndNeedsThreeNodesASide) {
  SoilCase c;
  c.layers = {{11.2, 3.0, 57.6, "clay"}, {26.0, 1.2, 4.0, "sand"}};
  c.days = 2;
  c.theta = 0.5;
  c.boundary = BoundaryTreatment::textbook;
  const std::vector<InterfaceSwing> faces = watch_last_day(c);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].depth_cm, 12.0);
  EXPECT_NEAR(faces[0].face_W_m2, faces[0].closed_form_W_m2, 0.1 * faces[0].closed_form_W_m2);
  EXPECT_FALSE(std::isnan(faces[0].flux_above_W_m2));
  EXPECT_EQ(faces[1].depth_cm, 26.0);
  EXPECT_TRUE(std::isnan(faces[1].flux_below_W_m2));
}
