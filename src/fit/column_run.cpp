#include "fit/column_run.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/enthalpy_step.hpp"
#include "model/factored_step.hpp"

namespace {

constexpr double no_value = std::numeric_limits<double>::quiet_NaN();

// Fills the samples between two known boundary samples a < b linearly.
void bridge(const std::vector<double>& times, std::vector<double>& series, std::size_t a,
            std::size_t b) {
  for (std::size_t i = a + 1; i < b; ++i) {
    const double f = (times[i] - times[a]) / (times[b] - times[a]);
    series[i] = series[a] + (series[b] - series[a]) * f;
  }
}

// Segments where both boundaries are known, split at gaps over max_gap_h
// and at samples left out, with the samples inside bridged; everything
// outside set to NaN.
void find_segments(ColumnData& data, double max_gap_h, const std::vector<bool>& left_out) {
  const std::vector<double> top = data.top;
  const std::vector<double> bottom = data.bottom;
  data.top.assign(top.size(), no_value);
  data.bottom.assign(bottom.size(), no_value);
  std::size_t previous = top.size();
  bool broken = false;  // samples left out since the previous one
  for (std::size_t i = 0; i < top.size(); ++i) {
    if (!left_out.empty() && left_out[i]) {
      broken = true;
      continue;
    }
    if (std::isnan(top[i]) || std::isnan(bottom[i])) continue;
    data.top[i] = top[i];
    data.bottom[i] = bottom[i];
    if (previous < top.size() && !broken && data.times_h[i] - data.times_h[previous] <= max_gap_h) {
      bridge(data.times_h, data.top, previous, i);
      bridge(data.times_h, data.bottom, previous, i);
      data.segments.back().last = i;
    } else {
      data.segments.push_back({i, i});
    }
    previous = i;
    broken = false;
  }
  std::erase_if(data.segments, [](const Segment& s) { return s.first == s.last; });
}

}  // namespace

ColumnData column_data(const FieldPeriod& period, double max_gap_h,
                       const std::vector<bool>& left_out) {
  const Record& record = period.record;
  ColumnData data;
  data.dated = record.dated;
  data.times_h = record.times_h;
  data.top = record.sensors[period.top].values;
  data.bottom = record.sensors[period.bottom].values;
  data.top_cm = record.sensors[period.top].depth_cm;
  data.bottom_cm = record.sensors[period.bottom].depth_cm;
  for (const auto& sensor : record.sensors) {
    if (sensor.depth_cm > data.top_cm && sensor.depth_cm < data.bottom_cm) {
      data.depths_cm.push_back(sensor.depth_cm);
      data.measured.push_back(sensor.values);
      if (left_out.empty()) continue;
      for (std::size_t i = 0; i < left_out.size(); ++i) {
        if (left_out[i]) data.measured.back()[i] = no_value;
      }
    }
  }
  find_segments(data, max_gap_h, left_out);
  return data;
}

double ColumnScores::model_rmse() const {
  double sum = 0;
  for (const double s : model_sum) sum += s;
  const std::size_t n = samples();
  return n == 0 ? no_value : std::sqrt(sum / static_cast<double>(n));
}

double ColumnScores::model_rmse(std::size_t sensor) const {
  return count[sensor] == 0 ? no_value
                            : std::sqrt(model_sum[sensor] / static_cast<double>(count[sensor]));
}

double ColumnScores::line_rmse(std::size_t sensor) const {
  return count[sensor] == 0 ? no_value
                            : std::sqrt(line_sum[sensor] / static_cast<double>(count[sensor]));
}

std::size_t ColumnScores::samples() const {
  std::size_t n = 0;
  for (const std::size_t c : count) n += c;
  return n;
}

namespace {

// A boundary series at time t between samples s and s + 1: the cubic
// through s − 1 … s + 2 (Lagrange's form), fewer points at a segment's
// ends. A straight line between hourly samples cuts the daily wave's
// crests by about 1 % of its amplitude and biases κ and v; the cubic's
// error is a hundred times smaller. A neighbour counts only where it is
// known and not across a gap.
double between_samples(const std::vector<double>& times, const std::vector<double>& series,
                       std::size_t s, double t) {
  const double span = times[s + 1] - times[s];
  std::size_t nodes[4];
  std::size_t count = 0;
  if (s > 0 && !std::isnan(series[s - 1]) && times[s] - times[s - 1] <= 2 * span) {
    nodes[count++] = s - 1;
  }
  nodes[count++] = s;
  nodes[count++] = s + 1;
  if (s + 2 < times.size() && !std::isnan(series[s + 2]) &&
      times[s + 2] - times[s + 1] <= 2 * span) {
    nodes[count++] = s + 2;
  }
  double value = 0;
  for (std::size_t a = 0; a < count; ++a) {
    double weight = 1;
    for (std::size_t b = 0; b < count; ++b) {
      if (b != a) weight *= (t - times[nodes[b]]) / (times[nodes[a]] - times[nodes[b]]);
    }
    value += weight * series[nodes[a]];
  }
  return value;
}

// The run's column and its state, stepped from sample to sample.
struct ColumnState {
  const ColumnData& data;
  ColumnGrid grid;
  ColumnParameters parameters;
  // Capacity 1 and conductivity κ, so that only κ (and v) matter.
  Column column;
  std::vector<double> T;
  // The step's matrix, eliminated once for each length of step the samples'
  // spacing asks (one, for evenly spaced samples).
  std::vector<FactoredStep> steps;
  // With water: the cells on enthalpy (capacity and conductivity in the
  // soil's own units, so that temperatures are those of capacity 1), and
  // the enthalpy of each node, kept beside T.
  bool wet = false;
  WaterColumn cells;
  EnthalpyWorkspace enthalpy_work;
  std::vector<double> H;

  ColumnState(const ColumnData& d, const ColumnGrid& g, const ColumnParameters& p)
      : data(d),
        grid(g),
        parameters(p),
        column(uniform_column(g.N, (d.bottom_cm - d.top_cm) / (g.N + 1), 1.0, p.kappa, p.velocity)),
        T(static_cast<std::size_t>(g.N) + 2, 0.0),
        wet(holds_water(d.water)) {
    if (wet) {
      cells = uniform_water_column(g.N, column.dz, d.capacity, p.kappa * d.capacity, d.water);
    }
  }

  // Enthalpy follows a profile set from outside.
  void profile_set() {
    if (wet) H = column_enthalpy(cells, T.data());
  }

  // The profile at depth_cm, linear between nodes.
  double at_depth(double depth_cm) const {
    const double position = (depth_cm - data.top_cm) / column.dz;
    const auto i = std::min(static_cast<std::size_t>(position), static_cast<std::size_t>(grid.N));
    const double f = position - static_cast<double>(i);
    return T[i] * (1 - f) + T[i + 1] * f;
  }

  // The measured profile at sample i, linear between the sensors there.
  void start_measured(std::size_t i) {
    std::vector<std::pair<double, double>> points{{data.top_cm, data.top[i]}};
    for (std::size_t k = 0; k < data.depths_cm.size(); ++k) {
      if (!std::isnan(data.measured[k][i]))
        points.emplace_back(data.depths_cm[k], data.measured[k][i]);
    }
    points.emplace_back(data.bottom_cm, data.bottom[i]);
    std::size_t p = 0;
    for (std::size_t j = 0; j < T.size(); ++j) {
      const double z = data.top_cm + static_cast<double>(j) * column.dz;
      while (p + 2 < points.size() && z > points[p + 1].first) ++p;
      const auto [z0, v0] = points[p];
      const auto [z1, v1] = points[p + 1];
      T[j] = v0 + (v1 - v0) * std::clamp((z - z0) / (z1 - z0), 0.0, 1.0);
    }
  }

  // Irregular samples may ask for a new length at every interval: then the
  // last kept one is replaced rather than the list grown without end.
  FactoredStep& factored(double dt) {
    constexpr std::size_t most_kept = 8;
    for (FactoredStep& step : steps) {
      if (step.dt() == dt) return step;
    }
    if (steps.size() == most_kept) steps.pop_back();
    return steps.emplace_back(column, dt, parameters.theta);
  }

  // From sample s to s + 1 in equal steps of at most dt_h, on enthalpy:
  // the freezing column's step is its own at every step.
  void step_wet_to_next(std::size_t s) {
    const double span = data.times_h[s + 1] - data.times_h[s];
    const int count = std::max(1, static_cast<int>(std::ceil(span / grid.dt_h - 1e-9)));
    for (int j = 1; j <= count; ++j) {
      const double t = data.times_h[s] + span * static_cast<double>(j) / count;
      const double top = between_samples(data.times_h, data.top, s, t);
      const double bottom = between_samples(data.times_h, data.bottom, s, t);
      advance_enthalpy(cells, enthalpy_work, H.data(), T.data(), top, {BottomKind::given, bottom},
                       span / count, parameters.theta, BoundaryTreatment::textbook);
    }
  }
};

// From sample s to s + 1 in equal steps of at most dt_h, every state's
// step beside the others'.
void step_to_next(std::vector<ColumnState>& states, std::size_t s) {
  if (states.front().wet) {
    for (ColumnState& state : states) state.step_wet_to_next(s);
    return;
  }
  const ColumnData& data = states.front().data;
  const double span = data.times_h[s + 1] - data.times_h[s];
  const int count =
      std::max(1, static_cast<int>(std::ceil(span / states.front().grid.dt_h - 1e-9)));
  std::vector<FactoredStep*> steps;
  std::vector<double*> profiles;
  steps.reserve(states.size());
  profiles.reserve(states.size());
  for (ColumnState& state : states) {
    steps.push_back(&state.factored(span / count));
    profiles.push_back(state.T.data());
  }
  for (int j = 1; j <= count; ++j) {
    const double t = data.times_h[s] + span * static_cast<double>(j) / count;
    const double top = between_samples(data.times_h, data.top, s, t);
    const double bottom = between_samples(data.times_h, data.bottom, s, t);
    FactoredStep::advance_together(steps, profiles, top, bottom);
  }
}

void score_sample(const ColumnState& state, std::size_t i, bool scored, ColumnScores& scores,
                  ColumnCapture* capture) {
  const ColumnData& data = state.data;
  const double span = data.bottom_cm - data.top_cm;
  for (std::size_t k = 0; k < data.depths_cm.size(); ++k) {
    const double model = state.at_depth(data.depths_cm[k]);
    if (capture != nullptr && capture->series) capture->model[k][i] = model;
    const double measured = data.measured[k][i];
    if (!scored || std::isnan(measured)) continue;
    const double line =
        data.top[i] + (data.bottom[i] - data.top[i]) * (data.depths_cm[k] - data.top_cm) / span;
    if (capture != nullptr && capture->residuals) {
      capture->scored.push_back({i, k, model - measured});
    }
    scores.model_sum[k] += (model - measured) * (model - measured);
    scores.line_sum[k] += (line - measured) * (line - measured);
    ++scores.count[k];
  }
}

void keep_profile(const ColumnState& state, std::size_t i, ColumnCapture* capture) {
  if (capture == nullptr) return;
  for (const std::size_t at : capture->profile_at) {
    if (at == i) capture->profiles[i] = state.T;
  }
}

}  // namespace

std::vector<ColumnScores> run_columns(const ColumnData& data, const ColumnGrid& grid,
                                      const std::vector<ColumnParameters>& parameters,
                                      const std::vector<RunPiece>& pieces,
                                      const std::vector<ColumnCapture*>& captures) {
  const std::size_t sensors = data.depths_cm.size();
  std::vector<ColumnScores> scores(
      parameters.size(), {std::vector<double>(sensors, 0.0), std::vector<double>(sensors, 0.0),
                          std::vector<std::size_t>(sensors, 0)});
  if (parameters.empty()) return scores;
  std::vector<ColumnCapture*> capture(parameters.size(), nullptr);
  std::copy_n(captures.begin(), std::min(captures.size(), capture.size()), capture.begin());
  std::vector<ColumnState> states;
  states.reserve(parameters.size());
  for (std::size_t k = 0; k < parameters.size(); ++k) {
    if (capture[k] != nullptr && capture[k]->series && capture[k]->model.empty()) {
      capture[k]->model.assign(sensors, std::vector<double>(data.times_h.size(), no_value));
    }
    states.emplace_back(data, grid, parameters[k]);
  }
  for (const RunPiece& piece : pieces) {
    for (ColumnState& state : states) {
      if (piece.start_profile != nullptr) {
        state.T = *piece.start_profile;
      } else {
        state.start_measured(piece.first);
      }
      state.profile_set();
    }
    for (std::size_t i = piece.first;; ++i) {
      for (std::size_t k = 0; k < states.size(); ++k) {
        keep_profile(states[k], i, capture[k]);
        score_sample(states[k], i, data.times_h[i] >= piece.score_from_h, scores[k], capture[k]);
      }
      if (i == piece.last) break;
      step_to_next(states, i);
    }
  }
  return scores;
}

ColumnScores run_column(const ColumnData& data, const ColumnGrid& grid,
                        const ColumnParameters& parameters, const std::vector<RunPiece>& pieces,
                        ColumnCapture* capture) {
  return std::move(run_columns(data, grid, {parameters}, pieces, {capture}).front());
}

std::vector<RunPiece> segment_pieces(const ColumnData& data, double spin_up_h) {
  std::vector<RunPiece> pieces;
  for (const Segment& segment : data.segments) {
    pieces.push_back(
        {segment.first, segment.last, nullptr, data.times_h[segment.first] + spin_up_h});
  }
  return pieces;
}
