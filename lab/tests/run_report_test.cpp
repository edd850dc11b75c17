#include "run_report.hpp"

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

// Every step while the run fits; beyond, within both limits, always with the
// first and the last step, from a short run up to the largest allowed.
TEST(RecordStride, KeepsEveryStepOrStaysWithinTheLimits) {
  struct Case {
    long long steps;
    int rows_per_step;
    bool every_step;
  };
  const Case cases[] = {
      {128, 14, true},       {1, 0, true},       {5'000, 40, true},     {5'001, 14, false},
      {2'020, 99, true},     {2'021, 99, false}, {9'999'999, 0, false}, {10'000'000, 99, false},
      {10'000'000, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.steps) + " steps of " + std::to_string(c.rows_per_step));
    const long long stride = record_stride(c.steps, c.rows_per_step);
    EXPECT_EQ(stride == 1, c.every_step) << stride;
    const Kept kept = walk(c.steps, stride);
    EXPECT_LE(kept.steps, max_recorded_steps);
    EXPECT_LE(kept.steps * c.rows_per_step, max_recorded_rows);
    EXPECT_TRUE(kept.last);
    EXPECT_TRUE(is_recorded(1, stride, c.steps));
    // Not needlessly sparse: twice as many steps would not fit.
    const long long fitting_steps =
        c.rows_per_step > 0 ? std::min(max_recorded_steps, max_recorded_rows / c.rows_per_step)
                            : max_recorded_steps;
    EXPECT_TRUE(stride == 1 || kept.steps * 2 > fitting_steps) << kept.steps;
  }
}

TEST(AnimationFrames, BoundedAndEndingWithTheLastStep) {
  for (const int count : {1, 128, 250, 251, 5'000}) {
    std::vector<StepRecord> records(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      records[static_cast<std::size_t>(k)].step = k + 1;
    }
    const auto frames = animation_frames(records);
    EXPECT_LE(static_cast<long long>(frames.size()), max_animation_frames) << count;
    if (count <= max_animation_frames) {
      EXPECT_EQ(frames.size(), records.size());
    }
    EXPECT_EQ(frames.front().step, 1);
    EXPECT_EQ(frames.back().step, count);
  }
}

}  // namespace
