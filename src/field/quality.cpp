#include "field/quality.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "field/times.hpp"
#include "text/csv_cell.hpp"
#include "text/numbers.hpp"

namespace {

constexpr double no_value = std::numeric_limits<double>::quiet_NaN();
// The median absolute deviation times this estimates the standard deviation
// of normal data.
constexpr double mad_to_sd = 1.4826;
// The bends a value's roughness is measured over: three days of hourly
// readings.
constexpr std::size_t local_bends = 72;

double median(std::vector<double> values) {
  if (values.empty()) return no_value;
  const auto middle = values.begin() + static_cast<long>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The sample interval: the median step between times.
double usual_step(const std::vector<double>& times_h) {
  std::vector<double> steps;
  for (std::size_t i = 1; i < times_h.size(); ++i) steps.push_back(times_h[i] - times_h[i - 1]);
  return steps.empty() ? 1.0 : median(std::move(steps));
}

// Runs of one reading held stuck_h or longer, above frozen_below_C.
void find_stuck(const Record& record, std::size_t k, const std::vector<double>& values,
                double stuck_h, double frozen_below_C, std::vector<QualityFinding>& out) {
  const double step = usual_step(record.times_h);
  std::size_t first = 0;
  for (std::size_t i = 1; i <= values.size(); ++i) {
    if (i < values.size() && values[i] == values[first]) continue;
    const double held_h = record.times_h[i - 1] - record.times_h[first] + step;
    if (!std::isnan(values[first]) && !is_frozen(values[first], frozen_below_C) &&
        held_h >= stuck_h) {
      for (std::size_t j = first; j < i; ++j) {
        out.push_back({k, j, values[j], QualityReason::stuck});
      }
    }
    first = i;
  }
}

// How far the values from i to last (one or two samples) jump out of the
// series and back: the smaller jump when both go the same way, else 0.
double jump_out_and_back(const std::vector<double>& v, std::size_t i, std::size_t last) {
  const double out = v[i] - v[i - 1];
  const double back = v[last] - v[last + 1];
  if (std::isnan(out) || std::isnan(back) || out * back <= 0) return 0;
  // The series comes back at least half way: a front's first hour, followed
  // by the day's own rise or fall, does not.
  if (std::fabs(v[last + 1] - v[i - 1]) > std::max(std::fabs(out), std::fabs(back)) / 2) return 0;
  // Two samples are one excursion only when they lie closer to each other
  // than to the series.
  if (last > i && std::fabs(v[last] - v[i]) > std::min(std::fabs(out), std::fabs(back)) / 2) {
    return 0;
  }
  return std::min(std::fabs(out), std::fabs(back));
}

// Each value's bend: its distance from the middle of its neighbours, the
// residual of the straight line the series' own neighbours predict; NaN
// where a neighbour is missing.
std::vector<double> bends_of(const std::vector<double>& values) {
  std::vector<double> bends(values.size(), no_value);
  for (std::size_t i = 1; i + 1 < values.size(); ++i) {
    bends[i] = std::fabs(values[i] - (values[i - 1] + values[i + 1]) / 2);
  }
  return bends;
}

// The robust size of the bends around each sample: the median of the known
// ones among the nearest, both sides alike where the series allows. Local,
// so that a summer's afternoons are judged against summer days, and a
// reading is judged the same whatever period around it is analysed. The
// window only slides forward, and its known bends are kept in order: each
// sample then costs an insertion and a removal, not a copy and a selection
// of the whole window (a year's fourteen sensors would spend most of the
// checks' time there). The median is the same element either way.
class LocalRoughness {
 public:
  explicit LocalRoughness(const std::vector<double>& bends) : bends_(bends) {}

  // Around sample i, for i no smaller than the last call's.
  double at(std::size_t i) {
    const std::size_t from = i > local_bends / 2 ? i - local_bends / 2 : 0;
    const std::size_t to = std::min(bends_.size(), i + local_bends / 2 + 1);
    for (; to_ < to; ++to_) {
      const double b = bends_[to_];
      if (!std::isnan(b)) known_.insert(std::upper_bound(known_.begin(), known_.end(), b), b);
    }
    for (; from_ < from; ++from_) {
      const double b = bends_[from_];
      if (!std::isnan(b)) known_.erase(std::lower_bound(known_.begin(), known_.end(), b));
    }
    return known_.size() < 3 ? no_value : known_[known_.size() / 2];
  }

 private:
  const std::vector<double>& bends_;
  std::size_t from_ = 0;
  std::size_t to_ = 0;
  std::vector<double> known_;  // the known bends in [from_, to_), in order
};

// Single and double samples that jump out and back: a weather front moves
// the series and stays, a bad reading comes back. The jump is measured
// against the sensor's own roughness around it (see LocalRoughness),
// which the daily wave barely moves: a hot afternoon's smooth peak bends
// the series by a fraction of what its neighbouring hours do times eight.
void find_spikes(std::size_t k, const std::vector<double>& values, const QualityLimits& limits,
                 std::vector<QualityFinding>& out) {
  const std::vector<double> bends = bends_of(values);
  LocalRoughness local(bends);
  for (std::size_t i = 1; i + 1 < values.size(); ++i) {
    const double roughness = local.at(i);
    if (std::isnan(roughness)) continue;
    const double threshold =
        std::max(limits.spike_floor_C, limits.spike_deviations * mad_to_sd * roughness);
    for (std::size_t last = i; last <= i + 1 && last + 1 < values.size(); ++last) {
      if (jump_out_and_back(values, i, last) <= threshold) continue;
      for (std::size_t j = i; j <= last; ++j)
        out.push_back({k, j, values[j], QualityReason::spike});
      i = last;
      break;
    }
  }
}

void in_time_order(std::vector<QualityFinding>& findings) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const QualityFinding& a, const QualityFinding& b) {
                     return a.sample != b.sample ? a.sample < b.sample : a.sensor < b.sensor;
                   });
}

}  // namespace

const char* reason_name(QualityReason reason) {
  switch (reason) {
    case QualityReason::out_of_range:
      return "out-of-range";
    case QualityReason::spike:
      return "spike";
    case QualityReason::stuck:
      return "stuck";
    case QualityReason::frozen:
      return "frozen";
  }
  return "";
}

std::vector<QualityFinding> check_values(const Record& record, const QualityLimits& limits,
                                         double frozen_below_C) {
  std::vector<QualityFinding> findings;
  for (std::size_t k = 0; k < record.sensors.size(); ++k) {
    // Each check sees the values the checks before it left.
    std::vector<double> values = record.sensors[k].values;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i] < limits.lowest_C || values[i] > limits.highest_C) {
        findings.push_back({k, i, values[i], QualityReason::out_of_range});
        values[i] = no_value;
      }
    }
    const std::size_t ranged = findings.size();
    find_stuck(record, k, values, limits.stuck_h, frozen_below_C, findings);
    for (std::size_t f = ranged; f < findings.size(); ++f) values[findings[f].sample] = no_value;
    find_spikes(k, values, limits, findings);
  }
  in_time_order(findings);
  return findings;
}

std::vector<QualityFinding> frozen_readings(const Record& record, double below_C) {
  std::vector<QualityFinding> findings;
  for (std::size_t i = 0; i < record.size(); ++i) {
    for (std::size_t k = 0; k < record.sensors.size(); ++k) {
      const double value = record.sensors[k].values[i];
      if (is_frozen(value, below_C)) findings.push_back({k, i, value, QualityReason::frozen});
    }
  }
  return findings;
}

void drop_values(Record& record, const std::vector<QualityFinding>& findings) {
  for (const auto& f : findings) record.sensors[f.sensor].values[f.sample] = no_value;
}

std::size_t count_reason(const std::vector<QualityFinding>& findings, QualityReason reason) {
  return static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(),
                    [&](const QualityFinding& f) { return f.reason == reason; }));
}

std::string quality_rows(const Record& record, const std::vector<QualityFinding>& findings) {
  std::vector<QualityFinding> ordered = findings;
  in_time_order(ordered);
  std::string out;
  for (const auto& f : ordered) {
    out += record_time(record.times_h[f.sample], record.dated, record.utc_offset_min) + "," +
           exact_number(record.sensors[f.sensor].depth_cm) + "," + exact_number(f.value_C) + "," +
           reason_name(f.reason) + "," + csv_text(record.source(f.sensor, f.sample)) + "\n";
  }
  return out;
}
