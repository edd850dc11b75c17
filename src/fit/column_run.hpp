// The lab's column model driven by measurements: node 0 at the top sensor,
// node N + 1 at the bottom sensor, their measured series (a cubic in time
// through the four nearest samples) as the boundary values, capacity 1 and conductance κ/dz²
// so that only κ (and v) matter, and the sensors in between scored.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "field/period.hpp"
#include "model/freezing.hpp"

// A stretch of samples where both boundary series are known without a gap
// longer than the largest allowed: the model runs through it in one go.
struct Segment {
  std::size_t first = 0;  // sample indices, both included
  std::size_t last = 0;
};

// One period's measurements along the model's column.
struct ColumnData {
  bool dated = false;
  std::vector<double> times_h;
  std::vector<double> top;     // top sensor at each sample, bridged over short gaps
  std::vector<double> bottom;  // bottom sensor, likewise; NaN outside segments
  double top_cm = 0;
  double bottom_cm = 0;
  std::vector<double> depths_cm;              // the sensors in between
  std::vector<std::vector<double>> measured;  // [sensor][sample], NaN where missing
  std::vector<Segment> segments;
  // The soil's water and its heat capacity (J/(cm³·K)), which measures the
  // latent heat in degrees: with water, the model freezes it (the θ-step on
  // enthalpy); without, it conducts alone.
  Water water;
  double capacity = 1;
};

// The column of a chosen period: the sensors strictly between top and
// bottom are scored; a boundary gap longer than max_gap_h splits segments,
// and so does every run of samples left_out (when given, one per sample),
// which count as missing everywhere.
ColumnData column_data(const FieldPeriod& period, double max_gap_h,
                       const std::vector<bool>& left_out = {});

// The grid: N interior nodes, and steps of at most dt_h between samples
// (each interval between samples cut into equal steps).
struct ColumnGrid {
  int N = 0;
  double dt_h = 0;
};

struct ColumnParameters {
  double kappa = 0;     // cm²/h
  double velocity = 0;  // cm/h, downward positive
  double theta = 0.5;   // weight of the new time level
};

// A stretch to run: samples first … last, from start_profile (N + 2 values)
// or, when it is null, from the measured profile at first (linear between
// sensors); scored from score_from_h on.
struct RunPiece {
  std::size_t first = 0;
  std::size_t last = 0;
  const std::vector<double>* start_profile = nullptr;
  double score_from_h = 0;
};

// Squared differences at each sensor in between, for the model and for the
// straight line between the top and bottom sensors, over the scored samples.
struct ColumnScores {
  std::vector<double> model_sum;
  std::vector<double> line_sum;
  std::vector<std::size_t> count;

  double model_rmse() const;  // over every sensor and sample; NaN when none
  double model_rmse(std::size_t sensor) const;
  double line_rmse(std::size_t sensor) const;
  std::size_t samples() const;
};

// The model's difference from a measured value, at a scored sample.
struct ScoredResidual {
  std::size_t sample = 0;
  std::size_t sensor = 0;
  double residual = 0;  // model − measured, °C
};

// What a run may keep besides its scores.
struct ColumnCapture {
  bool series = false;                     // the model at every sensor and sample
  std::vector<std::vector<double>> model;  // [sensor][sample], NaN outside pieces
  bool residuals = false;                  // every scored difference, in the run's order
  std::vector<ScoredResidual> scored;
  std::vector<std::size_t> profile_at;  // samples whose profile to keep
  std::map<std::size_t, std::vector<double>> profiles;
};

// Runs the pieces with the parameters on the grid.
ColumnScores run_column(const ColumnData& data, const ColumnGrid& grid,
                        const ColumnParameters& parameters, const std::vector<RunPiece>& pieces,
                        ColumnCapture* capture = nullptr);

// Runs the pieces on the grid once for each set of parameters, all in one
// pass, the steps of each beside the others' (FactoredStep::advance_together):
// each set's scores and capture (captures[k], when given and not null) the
// same to the bit as run_column's, for about the cost of one run where the
// single run waits on its arithmetic.
std::vector<ColumnScores> run_columns(const ColumnData& data, const ColumnGrid& grid,
                                      const std::vector<ColumnParameters>& parameters,
                                      const std::vector<RunPiece>& pieces,
                                      const std::vector<ColumnCapture*>& captures = {});

// The whole period's pieces: every segment from its measured profile,
// scored after spin_up_h.
std::vector<RunPiece> segment_pieces(const ColumnData& data, double spin_up_h);
