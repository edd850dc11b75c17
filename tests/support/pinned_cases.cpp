/*
 * Runs two soil cases and one fit on a synthetic record, and turns their results into named lists
 * of text lines. Floating-point values pass through hex(), so comparing the lines compares bits,
 * while counts stay decimal. The order of values within a section is part of the pinned form.
 */
#include "support/pinned_cases.hpp"

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "fit/field_fit.hpp"
#include "model/case_run.hpp"
#include "synthetic/synthetic_record.hpp"

namespace {

// %a writes the binary value without decimal rounding, so two finite doubles differing only in the
// last bit give different text; 1.0 becomes "0x1p+0" with glibc.
std::string hex(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// Peat over dry sand over saturated clay, daily and yearly waves, the
// bottom face held, the textbook order at θ = 0.6.
SoilCase layered_case() {
  // Fields not set here keep SoilCase's defaults, so the pinned numbers depend on those too.
  SoilCase c;
  c.capacity = 4.02;
  c.conductivity = 18.0;
  c.layers = {{8, 1.28, 10.8, "sand-dry"}, {21, 3.10, 56.88, "clay-saturated"}};
  c.bottom = BottomKind::fixed;
  c.bottom_C = 14;
  c.mean_C = 12;
  c.swing_C = 8;
  c.annual_swing_C = 10;
  c.annual_peak_day = 30;
  c.theta = 0.6;
  c.boundary = BoundaryTreatment::textbook;
  c.mesh_ratio = 0.8;
  c.dz = 1.5;
  c.depth = 40;
  c.days = 3;
  return c;
}

// One dry sand layer under the reference soil, a closed bottom, a uniform
// start, a 20 h period and soiltemp's order at θ = 0.8.
SoilCase closed_case() {
  SoilCase c;
  c.layers = {{11, 1.28, 10.8, "sand-dry"}};
  c.bottom = BottomKind::no_flux;
  c.start = StartKind::uniform;
  c.initial_C = 4;
  c.period_h = 20;
  c.theta = 0.8;
  c.dt_h = 0.3;
  c.dz = 1;
  c.depth = 25;
  c.days = 2.5;
  return c;
}

void add_run(GoldenSections& sections, const std::string& name, const SoilCase& c) {
  std::vector<std::string> T, Ta;
  const RunDifference d = run_case(c, [&](const StepView& v) {
    // Cleared at every call, so only the profiles of the last step reported survive the run.
    T.clear();
    Ta.clear();
    for (int i = 0; i <= v.N + 1; ++i) {
      T.push_back(hex(v.T[i]));
      Ta.push_back(hex(v.Ta[i]));
    }
    // T gets one closing line with time and surface temperature: N + 3 lines in all, against N + 2
    // for Ta.
    T.push_back(hex(v.time_h) + " " + hex(v.surface_C));
  });
  sections[name + " T"] = T;
  sections[name + " Ta"] = Ta;
  sections[name + " difference"] = {hex(d.max_abs_C), hex(d.depth_cm), hex(d.time_h),
                                    std::to_string(d.steps), hex(d.last_day_max_C)};
}

// The exact periodic record of κ at 5, 10, 20 and 30 cm, hourly for 8 days.
FieldPeriod periodic_record(double kappa) {
  RecordRecipe recipe;
  recipe.kappa = kappa;
  recipe.days = 8;
  return synthetic_record(recipe);
}

// Fits a record made with a known κ of 7.06, using the week window. The whole-record fit goes into
// one section, one value a line; the estimates go into another, one row a line with fields parted
// by spaces.
void add_fit(GoldenSections& sections) {
  FitRequest request;
  request.window = WindowKind::week;
  const FieldFit fit = fit_field(periodic_record(7.06), std::nullopt, request);
  const WholeFit& w = fit.whole;
  sections["fit whole"] = {hex(w.fit.transport.kappa),
                           hex(w.fit.transport.velocity),
                           hex(w.fit.rmse),
                           std::to_string(w.fit.grid.N),
                           hex(w.fit.grid.dt_h),
                           std::to_string(w.fit.evaluations),
                           hex(w.grid_change),
                           w.grid_settled ? "settled" : "not settled"};
  std::vector<std::string> rows;
  for (const EstimateRow& r : fit.estimates) {
    rows.push_back(r.window + " " + r.method + " " + hex(r.upper_cm) + " " + hex(r.kappa) + " " +
                   hex(r.velocity) + " " + hex(r.rmse_C));
  }
  sections["fit estimates"] = rows;
}

}  // namespace

GoldenSections pinned_case_sections() {
  GoldenSections sections;
  add_run(sections, "layered", layered_case());
  add_run(sections, "closed", closed_case());
  add_fit(sections);
  return sections;
}
