/*
 * Checks the percentile rule and the summary of a run against small figures worked out by hand.
 */
#include "viewer/run_summary.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/steps.hpp"

namespace {

TEST(NearestRankPercentile, FollowsTheNearestRankRule) {
  // The rank is the fraction times the count, rounded up, in sorted order: 0.9 of ten values is
  // the 9th. Fraction 0 gives the smallest value, and an empty list gives 0.
  const std::vector<double> ten = {10, 1, 9, 2, 8, 3, 7, 4, 6, 5};
  EXPECT_EQ(nearest_rank_percentile(ten, 0.5), 5);
  EXPECT_EQ(nearest_rank_percentile(ten, 0.9), 9);
  EXPECT_EQ(nearest_rank_percentile(ten, 1.0), 10);
  EXPECT_EQ(nearest_rank_percentile(ten, 0.0), 1);
  EXPECT_EQ(nearest_rank_percentile({42}, 0.9), 42);
  EXPECT_EQ(nearest_rank_percentile({}, 0.5), 0);
}

TEST(SummarizeRun, FindsTheLargestDifferenceWhereverItsSignAndPlace) {
  const std::vector<StepRecord> steps = {
      step_with(1, 0.5, {{1, 20.0, 20.1}, {3, 19.0, 19.0}}, 300),
      step_with(2, 1.0, {{1, 20.0, 20.0}, {3, 18.5, 19.0}}, 100),  // -0.5 at 3 cm
      step_with(3, 1.5, {{1, 20.3, 20.0}, {3, 19.0, 19.0}}, 200),
  };
  const RunSummary summary = summarize_run(steps);
  EXPECT_EQ(summary.steps, 3);
  EXPECT_EQ(summary.final_time_h, 1.5);
  EXPECT_DOUBLE_EQ(summary.max_abs_diff_C, 0.5);
  EXPECT_EQ(summary.max_diff_depth_cm, 3);
  EXPECT_EQ(summary.max_diff_time_h, 1.0);
  EXPECT_EQ(summary.turnaround_median_us, 200);
  // Sorted, the turnarounds are 100, 200, 300; 0.9 x 3 = 2.7 rounds up to rank 3.
  EXPECT_EQ(summary.turnaround_p90_us, 300);
}

}  // namespace
