#include "run_case/run_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/case_stepper.hpp"
#include "model/periodic_wave.hpp"
#include "run_case/run_record.hpp"

namespace {

// Counts what the rule keeps by walking every step, as the run does.
struct Kept {
  long long steps = 0;
  bool last = false;
};
Kept walk(long long steps, long long stride) {
  Kept kept;
  for (long long step = 1; step <= steps; ++step) {
    if (is_recorded(step, stride, steps)) {
      ++kept.steps;
      kept.last = step == steps;
    }
  }
  return kept;
}

// Every step while the run fits; beyond, the smallest stride that keeps the
// rows within the limit, always with the first and the last step, up to the
// largest run allowed. A step of no rows leaves nothing to thin.
TEST(RecordStride, EveryStepOrTheSmallestStrideThatFits) {
  struct Case {
    long long steps;
    int rows_per_step;
    bool every_step;
  };
  const Case cases[] = {{128, 14, true},         {1, 1, true},           {14'285, 14, true},
                        {14'286, 14, false},     {2'020, 99, true},      {2'021, 99, false},
                        {10'000'000, 99, false}, {10'000'000, 1, false}, {10'000'000, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.steps) + " steps of " + std::to_string(c.rows_per_step));
    const long long stride = record_stride(c.steps, c.rows_per_step);
    EXPECT_EQ(stride == 1, c.every_step) << stride;
    const Kept kept = walk(c.steps, stride);
    EXPECT_LE(kept.steps * c.rows_per_step, max_recorded_rows);
    EXPECT_TRUE(kept.last);
    EXPECT_TRUE(is_recorded(1, stride, c.steps));
    if (stride > 1) {
      EXPECT_GT(walk(c.steps, stride - 1).steps * c.rows_per_step, max_recorded_rows);
    }
  }
}

// At the stability limit the verdict is taken on the mesh ratio the options
// set (dt-factor / 2), as the stability map takes it, not on one recomputed
// from the rounded time step: clay-dry with dz = 3 would come out a hair
// above the limit. When the two differ by less than six digits show, both
// are shown in full, so that the printed numbers bear the verdict out.
TEST(RunSummary, StabilityVerdictOnTheMeshRatioTheOptionsSet) {
  const double limit = 1.0 / (2.0 * (1.0 - 2.0 * 0.2));
  struct Case {
    double dt_factor;
    std::string said;
  };
  const Case cases[] = {
      {2.0 * limit, "yes: θ = 0.2 needs r <= 1/(2·(1 - 2θ)) = 0.833333, and r = 0.833333\n"},
      {2.0 * std::nextafter(limit, 1.0),
       "no: θ = 0.2 needs r <= 1/(2·(1 - 2θ)) = 0.8333333333333334, and r = "
       "0.8333333333333335\n"},
      {2.0, "no: θ = 0.2 needs r <= 1/(2·(1 - 2θ)) = 0.833333, and r = 1\n"},
  };
  for (const Case& c : cases) {
    SoilCase clay_dry;
    clay_dry.capacity = 1.42;
    clay_dry.conductivity = 9.0;
    clay_dry.dz = 3;
    clay_dry.theta = 0.2;
    clay_dry.dt_factor = c.dt_factor;
    const std::string summary = run_summary(clay_dry, case_setup(clay_dry), RunOutcome{});
    EXPECT_NE(summary.find("stable in theory: " + c.said), std::string::npos) << summary;
  }
}

}  // namespace

// Each recorded step runs from the surface to the bottom face: the surface
// temperature, every node down to the deepest, and the bottom face's value,
// which is the held one, the deepest node's for a closed bottom, or between
// the deepest node and the deep soil's; flux.csv has every face, 0 to N·dz.
TEST(RunRecord, ProfilesAndFluxesReachTheBottomFace) {
  for (const BottomKind bottom : {BottomKind::given, BottomKind::no_flux, BottomKind::fixed}) {
    SCOPED_TRACE(std::string(name_of(bottom_names, bottom)));
    SoilCase c;
    c.depth = 12;
    c.bottom = bottom;
    c.bottom_C = 9;
    c.days = 1;
    const RunRecord run = record_run(c, "reference", 0.1);
    const StepRecord& last = run.steps.back();
    ASSERT_EQ(last.rows.size(), 6u);
    EXPECT_EQ(last.rows.back().depth_cm, 11.0);
    EXPECT_EQ(last.bottom_cm, 12.0);
    const double deepest = last.rows.back().numerical_C;
    const double expected = bottom == BottomKind::fixed     ? 9.0
                            : bottom == BottomKind::no_flux ? deepest
                                                            : last.bottom_C;
    EXPECT_EQ(last.bottom_C, expected);
    EXPECT_EQ(last.faces.size(), 7u);
    const std::string profiles = profiles_csv(run.steps);
    EXPECT_EQ(profiles.substr(0, profiles.find('\n')),
              "time_h,T0cm,T1cm,T3cm,T5cm,T7cm,T9cm,T11cm,T12cm");
    const std::string flux = flux_csv(run.steps);
    EXPECT_EQ(flux.substr(0, flux.find('\n')), "time_h,depth_cm,flux_W_m2,closed_form_W_m2");
    EXPECT_EQ(static_cast<std::size_t>(std::count(flux.begin(), flux.end(), '\n')),
              1 + 7 * run.steps.size());
  }
}

// The summary names each face between soils with its two sides' fluxes, and
// a uniform start's settling beside its slowest mode (none for layers).
TEST(RunSummary, TellsTheLayerFacesAndTheSettling) {
  SoilCase c;
  c.layers = {{10.0, 3.0, 57.6, "clay-saturated"}};
  c.start = StartKind::uniform;
  c.initial_C = 5;
  c.days = 8;
  const RunRecord run = record_run(c, "reference", 0.1);
  const std::string summary = run_summary(c, case_setup(c), run.outcome);
  for (const char* part :
       {"layer face at 10 cm (reference above, clay-saturated below), over the last daily "
        "period:\n  heat flux through the face ± ",
        "\n  from each soil's own nodes: heat flux ± ",
        "settling: within 0.1 °C of its periodic state from t = "}) {
    EXPECT_NE(summary.find(part), std::string::npos) << part << "\nin\n" << summary;
  }
  EXPECT_NE(summary.find("slowest mode: not estimated"), std::string::npos) << summary;
}

// A long run keeps one step in k; the report's range is still every step's
// of the last whole period: here the kept steps all fall at odd hours and
// miss the surface's peak at 06:00.
TEST(RunRecord, RangeOfTheLastPeriodComesFromEveryStep) {
  SoilCase c;
  c.dz = 1;
  c.dt_h = 1;
  c.period_h = 24;
  c.days = 400;
  const RunRecord run = record_run(c, "reference", 0.1);
  ASSERT_EQ(run.outcome.plan.stride, 2);
  ASSERT_EQ(run.range.extremes.size(), 2u);
  EXPECT_EQ(run.range.start_h, 399 * 24.0);
  // Every step of the period, stepped again.
  double low = 1e9, high = -1e9, kept_high = -1e9;
  CaseStepper stepper(c);
  stepper.advance(max_run_steps, [&](const StepView& v) {
    if (v.time_h >= run.range.start_h && v.time_h <= run.range.start_h + 24) {
      low = std::min(low, v.T[1]);
      high = std::max(high, v.T[1]);
      if (is_recorded(v.step, run.outcome.plan.stride, stepper.setup().steps)) {
        kept_high = std::max(kept_high, v.T[1]);
      }
    }
  });
  EXPECT_EQ(run.range.extremes[0].rows[0].numerical_C, low);
  EXPECT_EQ(run.range.extremes[1].rows[0].numerical_C, high);
  EXPECT_LT(kept_high, high - 0.01);
}

// A scheme past its stability limit swings below 0 °C by itself under a
// surface that never freezes: the summary says so, and names no start or
// bottom that froze the soil.
TEST(RunSummary, AnUnstableSchemesOscillationIsNoFrost) {
  SoilCase c;
  c.theta = 0;
  c.dt_factor = 1.1;
  c.days = 3;
  const RunRecord run = record_run(c, "reference", 0.1);
  ASSERT_TRUE(run.outcome.frost.soil_froze);
  const std::string summary = run_summary(c, case_setup(c), run.outcome);
  EXPECT_NE(summary.find("oscillation went below it, which is no frost"), std::string::npos)
      << summary;
  EXPECT_EQ(summary.find("from its start or its bottom"), std::string::npos) << summary;
}

// A two-year hourly run on 300 nodes: every node of every step would be 5.3
// million rows. It keeps a step every 3 h (an eighth of the day), every m-th
// node and every node of the time panel's depths, within the rows allowed;
// the shallowest node's daily swing is there in every day of the last year,
// where one step in 27 h drew a false wave of days.
TEST(RunRecord, ALongRunKeepsTheDailyWaveAtTheSeriesDepths) {
  SoilCase c;
  c.mean_C = 2;
  c.swing_C = 4;
  c.annual_swing_C = 10;
  c.days = 731;
  c.dt_h = 1;
  c.depth = 600;
  c.dz = 2;
  const CaseSetup setup = case_setup(c);
  const std::vector<double> series = series_depths_cm(c, setup, {});
  ASSERT_EQ(series.size(), 4u);
  EXPECT_NEAR(series[2], 140.34, 0.01);  // one yearly damping depth
  const RunRecord run = record_run(c, "reference", 0.1, {1, 141, 226, 441});
  const RecordPlan& plan = run.outcome.plan;
  EXPECT_EQ(plan.stride, 3);
  EXPECT_FALSE(plan.aliased);
  EXPECT_LE(run.outcome.recorded_rows, max_recorded_rows);
  for (const double depth : {1.0, 141.0, 225.0, 441.0}) {
    const auto& rows = run.steps.back().rows;
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const ProfileRow& r) {
      return r.depth_cm == depth;
    })) << depth;
  }
  // Each day of the last year: the 1 cm node's kept samples span most of
  // the daily swing (± 4·e^(−1/7.35) = ± 3.5 °C about the yearly curve).
  constexpr std::size_t samples_a_day = 8;
  constexpr std::size_t days = 365;
  for (std::size_t first = run.steps.size() - samples_a_day * days;
       first + samples_a_day <= run.steps.size(); first += samples_a_day) {
    double low = 1e9, high = -1e9;
    for (std::size_t k = first; k < first + samples_a_day; ++k) {
      low = std::min(low, run.steps[k].rows[0].numerical_C);
      high = std::max(high, run.steps[k].rows[0].numerical_C);
    }
    ASSERT_GT(high - low, 5.0) << run.steps[first].time_h;
  }
}

// The plan falls back to one step in k, and says the wave is aliased, only
// when even the thinned nodes of every eighth of a day pass the rows allowed.
TEST(RunRecord, PlanAliasesOnlyWhenNothingElseFits) {
  const RecordPlan small = record_plan(128, 15, 1.0 / 16, 24, {});
  EXPECT_EQ(small.stride, 1);
  EXPECT_EQ(small.node_stride, 1);
  const RecordPlan daily = record_plan(9600, 30, 1, 24, {});
  EXPECT_EQ(daily.stride, 2);  // every node, one step in 2 already fits
  const RecordPlan huge = record_plan(9'000'000, 100, 0.01, 24, {1, 10});
  EXPECT_TRUE(huge.aliased);
  EXPECT_EQ(nodes_nearest({1, 226, 2, 1e9}, 2, 300), (std::vector<int>{1, 113, 300}));
}

// The surface's frost is told apart from a soil frozen from below: a bottom
// held at −5 °C under a surface that never freezes is not frost reaching
// down, and the periodic state's frost is measured down from the surface.
TEST(RunSummary, FrostFromBelowIsNotTheSurfacesFrost) {
  SoilCase c;
  c.bottom = BottomKind::fixed;
  c.bottom_C = -5;
  const RunRecord warm = record_run(c, "reference", 0.1);
  EXPECT_NE(run_summary(c, case_setup(c), warm.outcome)
                .find("0 °C: the surface stays above it; the soil below reached it"),
            std::string::npos);
  c.mean_C = 3;
  c.swing_C = 6;
  c.bottom_C = 5;
  // A bottom held warmer than the mean bends the mean up with depth: the
  // frost stops short of the deep soil's d·ln(6/3) = 5.09 cm, in the run as
  // in the periodic state it starts from.
  const RunRecord cold = record_run(c, "reference", 0.1);
  const PeriodicState state = periodic_state(case_column(c), case_surface(c));
  const double exact = periodic_frost_depth(state, 30);
  EXPECT_LT(exact, 4.5);
  EXPECT_NEAR(cold.outcome.frost.depth_cm, exact, 0.05);
}
