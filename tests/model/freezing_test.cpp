#include "model/freezing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/soil_case.hpp"

namespace {

using FreezingCurve = ::testing::Test;

struct CurveCase {
  std::string name;
  Water water;
};

// Isothermal, over a range, with frozen values given, off 0 °C, and dry.
std::vector<CurveCase> curve_cases() {
  return {{"isothermal", {0.3, 0.0, 0.0, 0.0, 0.0}},
          {"range", {0.25, 0.0, 2.0, 0.0, 0.0}},
          {"range given frozen", {0.4, -0.5, 1.5, 3.1, 30.0}},
          {"given capacity above thawed", {0.2, 0.0, 1.0, 3.0, 0.0}},
          {"dry", {}}};
}

// The curve against itself: T(H(T)) = T off the freezing point, dT/dH is the
// slope of T(H) and ψ' = T (central differences), and the liquid part
// follows its definition (linear over the range, 1 at and above the
// freezing point, 0 below the range).
TEST_F(FreezingCurve, EnthalpyTemperatureAndPotentialAgree) {
  for (const CurveCase& c : curve_cases()) {
    SCOPED_TRACE(c.name);
    const PhaseCell cell = phase_cell(2.5, 50.0, c.water);
    const double tf = c.water.freezing_point_C, range = c.water.freezing_range_C;
    for (int k = 0; k <= 54; ++k) {
      const double T = -12.0 + 0.37 * k;
      const double H = enthalpy(cell, T);
      const bool mush =
          range == 0 && holds_water(c.water) && std::fabs(H - cell.latent / 2) < cell.latent / 2;
      if (!mush) {
        EXPECT_NEAR(temperature_of(cell, H), T, 1e-12) << T;
      }
      const double h = 1e-6;
      const double slope = (temperature_of(cell, H + h) - temperature_of(cell, H - h)) / (2 * h);
      EXPECT_NEAR(temperature_slope(cell, H), slope, 1e-6) << T;
      const double dpsi =
          (enthalpy_potential(cell, H + h) - enthalpy_potential(cell, H - h)) / (2 * h);
      EXPECT_NEAR(dpsi, temperature_of(cell, H), 1e-5) << T;
      const double expected_liquid = !holds_water(c.water) || T >= tf ? 1.0
                                     : T <= tf - range                ? 0.0
                                                                      : (T - (tf - range)) / range;
      EXPECT_NEAR(liquid_fraction(cell, H), expected_liquid, 1e-12) << T;
    }
    // From all frozen to all thawed the curve takes the latent heat and the
    // sensible heat of the range at the mean of the two capacities (just
    // below the solidus, where water freezing at one temperature is ice).
    const double frozen = std::nextafter(tf - range, -100.0);
    EXPECT_NEAR(enthalpy(cell, tf) - enthalpy(cell, frozen),
                cell.latent + range * (cell.frozen_capacity + cell.thawed_capacity) / 2, 1e-12);
  }
}

// Water freezing at one temperature holds it there over the whole latent
// heat, and the soil counts as thawed at the freezing point itself.
TEST_F(FreezingCurve, IsothermalWaterHoldsTheFreezingPoint) {
  const PhaseCell cell = phase_cell(2.5, 50.0, {0.3, -1.0, 0.0, 0.0, 0.0});
  EXPECT_DOUBLE_EQ(cell.latent, 0.3 * 334.0);
  EXPECT_EQ(enthalpy(cell, -1.0), cell.latent);
  for (const double part : {0.0, 0.25, 0.5, 1.0}) {
    EXPECT_EQ(temperature_of(cell, part * cell.latent), -1.0);
    EXPECT_EQ(temperature_slope(cell, 0.5 * cell.latent), 0.0);
    EXPECT_NEAR(liquid_fraction(cell, part * cell.latent), part, 1e-15);
  }
}

// The frozen soil's defaults: the water's mass as ice, C + θw·(2.1 − 4.18),
// and the geometric-mean rule, λ·(79.2/20.52)^θw; given values win.
TEST_F(FreezingCurve, FrozenDefaultsAndGivenValues) {
  const Water water{0.3, 0.0, 0.0, 0.0, 0.0};
  EXPECT_NEAR(frozen_capacity(2.5, water), 2.5 - 0.3 * 2.08, 1e-15);
  EXPECT_NEAR(frozen_conductivity(50.0, water), 50.0 * std::pow(2.2 / 0.57, 0.3), 1e-12);
  // Ice conducts better than water: a saturated soil's conductivity rises
  // by about half when its water of 0.3 freezes.
  EXPECT_NEAR(frozen_conductivity(50.0, water) / 50.0, 1.50, 0.01);
  const Water given{0.3, 0.0, 0.0, 2.0, 70.0};
  EXPECT_EQ(frozen_capacity(2.5, given), 2.0);
  EXPECT_EQ(frozen_conductivity(50.0, given), 70.0);
  const PhaseCell cell = phase_cell(2.5, 50.0, given);
  EXPECT_EQ(phase_conductivity(cell, 0.0), 70.0);
  EXPECT_EQ(phase_conductivity(cell, 1.0), 50.0);
  EXPECT_NEAR(phase_conductivity(cell, 0.5), std::sqrt(70.0 * 50.0), 1e-12);
}

// A case's water is checked with the rest of it: each value by its own
// field, a layer's by the layers, and a frozen soil the defaults would make
// impossible asks for its capacity to be given.
TEST(CaseWater, RefusalsNameTheirField) {
  struct Refusal {
    Water top, layer;
    CaseField field;
    const char* reason;
  };
  const Refusal refusals[] = {
      {{1.5, 0, 0, 0, 0}, {}, CaseField::water, "1.5 is not a water content from 0 to 1"},
      {{0.3, 0, -1, 0, 0}, {}, CaseField::freezing_range, "-1 is not a number from 0"},
      {{0.3, 0, 0, -2, 0}, {}, CaseField::frozen_capacity, "-2 is not a number above 0"},
      {{0.9, 0, 0, 0, 0}, {}, CaseField::frozen_capacity, "the frozen soil's capacity comes to"},
      {{}, {2.0, 0, 0, 0, 0}, CaseField::layers, "a layer from 10 cm: 2 is not a water content"},
  };
  for (const Refusal& r : refusals) {
    SoilCase c;
    c.water = r.top;
    c.layers = {{10.0, 1.28, 10.8, "sand-dry", r.layer}};
    const CaseProblem problem = check_case(c);
    ASSERT_EQ(problem.fields, std::vector<CaseField>{r.field}) << r.reason;
    EXPECT_NE(problem.reason.find(r.reason), std::string::npos) << problem.reason;
  }
}

// The most diffusive soil of a wet column may be its frozen one: a
// stability limit taken on the thawed soil alone would be broken in winter.
TEST(CaseWater, MeshRatioCountsFrozenSoil) {
  SoilCase c;
  c.water = {0.3, 0, 0, 0, 0};
  const CaseSetup s = case_setup(c);
  const PhaseCell cell = phase_cell(c.capacity, c.conductivity, c.water);
  EXPECT_NEAR(s.largest_mesh_ratio / s.mesh_ratio,
              cell.frozen_conductivity / cell.frozen_capacity / (c.conductivity / c.capacity),
              1e-12);
  EXPECT_FALSE(case_holds_water(SoilCase{}));
  EXPECT_TRUE(case_holds_water(c));
}

}  // namespace
