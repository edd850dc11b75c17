/*
 * Holds the factored stepper to exact equality rather than a tolerance. One test runs it beside
 * advance_column from the same random profile and compares the two after each step. The other
 * gives several columns to advance_together, steps equal copies one by one with advance, and
 * compares the profiles at the end. Both steppers in a pair must get the same column, time step,
 * theta and boundary values, or the comparison means nothing.
 */
#include "model/factored_step.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/theta_step.hpp"

namespace {

struct FactoredCase {
  const char* name;
  int N;
  double velocity;  // cm/h
  double theta;
  bool layered;
};

// Every step of the factored column equals advance_column's (given bottom,
// textbook order) to the bit: the fit's numbers must not depend on which
// one ran. A wave at the top, a drift at the bottom, a rough start.
class FactoredStepMatches : public ::testing::TestWithParam<FactoredCase> {};

TEST_P(FactoredStepMatches, EveryStepToTheBit) {
  const FactoredCase& c = GetParam();
  const double dz = 1.3;
  Column col = uniform_column(c.N, dz, 1.0, 5.0, c.velocity);
  if (c.layered) {
    // With N = 25 the split is at 12, so entries 0 to 11 get 2.0/1.69 and 12 to 25 get 9.0/1.69.
    // This comes before the factored step is built, so that both steppers start from the layered
    // column.
    for (int i = 0; i <= c.N; ++i) col.conductance[i] = (i < c.N / 2 ? 2.0 : 9.0) / (dz * dz);
  }
  const double dt = 0.25;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> start(5, 25);
  std::vector<double> expected(static_cast<std::size_t>(c.N) + 2);
  for (double& t : expected) t = start(random);
  std::vector<double> factored = expected;
  StepWorkspace workspace;
  FactoredStep step(col, dt, c.theta);
  for (int n = 1; n <= 500; ++n) {
    // The wave repeats about every 24.2 h, or 97 steps, so the 500 steps cover some five swings
    // between 7 and 23.
    const double top = 15 + 8 * std::sin(0.26 * n * dt);
    const double bottom = 12 + 0.01 * n;
    advance_column(col, workspace, expected.data(), top, {BottomKind::given, bottom}, dt, c.theta,
                   BoundaryTreatment::textbook);
    step.advance(factored.data(), top, bottom);
    // The byte comparison covers the two end entries as well as nodes 1 to N, and tells 0.0 from
    // -0.0. It stops at the first step that differs, since later ones would only carry the
    // difference on.
    ASSERT_EQ(0, std::memcmp(expected.data(), factored.data(), expected.size() * sizeof(double)))
        << c.name << ": step " << n;
  }
}

// GoogleTest puts this in the test's name, so each case name must be unique and use only letters,
// digits and underscores.
std::string case_name(const ::testing::TestParamInfo<FactoredCase>& c) {
  return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(Columns, FactoredStepMatches,
                         ::testing::Values(FactoredCase{"crank_nicolson", 40, 0.0, 0.5, false},
                                           FactoredCase{"water_moving", 40, 0.3, 0.5, false},
                                           FactoredCase{"implicit_layered", 25, 0.0, 1.0, true},
                                           FactoredCase{"weighted_water_layered", 17, -0.2, 0.6,
                                                        true},
                                           FactoredCase{"one_node", 1, 0.1, 0.5, false},
                                           FactoredCase{"two_nodes", 2, 0.0, 0.5, false}),
                         case_name);

// Columns stepped together equal each stepped alone, to the bit: one
// alone, a pair, and more than are interleaved at once, each with its own
// κ, v and start.
TEST(FactoredStepsTogether, EveryColumnAsAlone) {
  const int N = 30;
  for (const std::size_t count : {1U, 2U, 3U, 4U, 6U}) {
    SCOPED_TRACE(std::to_string(count) + " columns");
    std::mt19937 random(11);
    std::uniform_real_distribution<double> start(5, 25);
    std::vector<FactoredStep> together;
    std::vector<FactoredStep> alone;
    std::vector<std::vector<double>> T_together;
    std::vector<std::vector<double>> T_alone;
    for (std::size_t k = 0; k < count; ++k) {
      const Column col = uniform_column(N, 1.3, 1.0, 3.0 + static_cast<double>(k),
                                        0.1 * static_cast<double>(k % 3));
      together.emplace_back(col, 0.25, 0.5);
      alone.emplace_back(col, 0.25, 0.5);
      T_together.emplace_back(static_cast<std::size_t>(N) + 2);
      for (double& t : T_together.back()) t = start(random);
      T_alone.push_back(T_together.back());
    }
    // Pointers are taken only once the vectors are full, because a growing vector may move its
    // elements and leave earlier pointers dangling.
    std::vector<FactoredStep*> steps;
    std::vector<double*> profiles;
    for (std::size_t k = 0; k < count; ++k) {
      steps.push_back(&together[k]);
      profiles.push_back(T_together[k].data());
    }
    for (int n = 1; n <= 200; ++n) {
      const double top = 15 + 8 * std::sin(0.26 * n * 0.25);
      FactoredStep::advance_together(steps, profiles, top, 12.0);
      for (std::size_t k = 0; k < count; ++k) alone[k].advance(T_alone[k].data(), top, 12.0);
    }
    for (std::size_t k = 0; k < count; ++k) {
      EXPECT_EQ(0, std::memcmp(T_alone[k].data(), T_together[k].data(),
                               T_alone[k].size() * sizeof(double)))
          << "column " << k;
    }
  }
}

}  // namespace
