// The fit through a winter: a record made by the column model with latent
// heat on a fine grid (synthetic_winter), fitted with the soil's water and
// --frozen model, gives κ back and holds the zero curtain at the depth where
// the record has it; conduction alone, run through the same winter, fits
// worse and thaws too soon.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit/field_fit.hpp"
#include "synthetic/synthetic_winter.hpp"

namespace {

// Hours a series spends within 0.3 °C of 0 °C while frozen ground lies
// above it: the zero curtain. series[i] sampled each interval_h; NaN: none.
double curtain_hours(const std::vector<double>& series, double interval_h) {
  double hours = 0;
  for (const double value : series) {
    if (std::fabs(value) <= 0.3) hours += interval_h;
  }
  return hours;
}

// The sensor (index) with the longest zero curtain and its hours.
std::pair<std::size_t, double> longest_curtain(const std::vector<std::vector<double>>& series,
                                               double interval_h) {
  std::pair<std::size_t, double> best{0, 0.0};
  for (std::size_t k = 0; k < series.size(); ++k) {
    const double hours = curtain_hours(series[k], interval_h);
    if (hours > best.second) best = {k, hours};
  }
  return best;
}

FitRequest winter_request(const WinterRecipe& recipe, bool latent) {
  FitRequest request;
  request.window = WindowKind::month;
  request.capacity = recipe.capacity;
  request.frozen = latent ? FrozenMode::model : FrozenMode::keep;
  if (latent) request.water.content = recipe.water;
  return request;
}

TEST(WinterFitTest, LatentHeatGivesKappaAndTheZeroCurtainBackWhereConductionFails) {
  WinterRecipe recipe;
  recipe.days = 90;
  recipe.depths_cm = {2, 10, 20, 30, 40, 60};
  const FieldPeriod record = synthetic_winter(recipe);
  const auto measured = longest_curtain(column_data(record, 6).measured, recipe.interval_h);
  // The record itself: ground frozen below 30 cm, a curtain of weeks there.
  ASSERT_GT(measured.second, 300) << "at sensor " << measured.first;

  const FieldFit latent = fit_field(record, std::nullopt, winter_request(recipe, true));
  ASSERT_TRUE(latent.whole.fit.found);
  EXPECT_NEAR(latent.whole.fit.transport.kappa, recipe.kappa, 0.03 * recipe.kappa);
  const auto modelled = longest_curtain(latent.fit.capture.model, recipe.interval_h);
  EXPECT_EQ(modelled.first, measured.first);
  EXPECT_NEAR(modelled.second, measured.second, 0.15 * measured.second);

  const FieldFit conduction = fit_field(record, std::nullopt, winter_request(recipe, false));
  ASSERT_TRUE(conduction.whole.fit.found);
  EXPECT_GT(conduction.whole.fit.rmse, 3 * latent.whole.fit.rmse);
  const double conducted =
      curtain_hours(conduction.fit.capture.model[measured.first], recipe.interval_h);
  EXPECT_LT(conducted, 0.5 * measured.second);
}

}  // namespace
