#include "lab/run_report.hpp"

#include <gtest/gtest.h>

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
// largest run allowed. N = 1 writes no rows, so there is nothing to thin.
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

}  // namespace
