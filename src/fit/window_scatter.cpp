#include "fit/window_scatter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "fit/long_run.hpp"
#include "fit/parallel.hpp"

namespace {

// The windows around each whose spread is measured, itself among them.
constexpr std::size_t neighbourhood = 15;
// Fewer estimates than this give no spread worth the name.
constexpr std::size_t fewest = 5;
// A window of at least this many periods carries an interval of its own
// that holds: its residuals show their correlation.
constexpr double periods_of_a_long_window = 7;
// The median absolute deviation times this estimates the standard
// deviation of normal data.
constexpr double mad_to_sd = 1.4826;

// Estimates the spread leaves out: none, or not of the soil's wave.
constexpr Flags unusable =
    flag_bit(Flag::short_window) | flag_bit(Flag::frozen) | flag_bit(Flag::not_downward);

struct Series {
  std::vector<EstimateRow*> windows;  // in time order
  EstimateRow* whole = nullptr;
};

std::map<std::tuple<std::string, double, double>, Series> series_of(
    std::vector<EstimateRow>& rows) {
  std::map<std::tuple<std::string, double, double>, Series> all;
  for (EstimateRow& row : rows) {
    Series& s = all[{row.method, row.upper_cm, row.lower_cm}];
    if (row.window == "all") {
      s.whole = &row;
    } else {
      s.windows.push_back(&row);
    }
  }
  return all;
}

double median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<long>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

double robust_spread(const std::vector<double>& values) {
  const double centre = median(values);
  std::vector<double> deviations;
  deviations.reserve(values.size());
  for (const double v : values) deviations.push_back(std::fabs(v - centre));
  return mad_to_sd * median(deviations);
}

// The interval grown to hold low … high too; taken as it is where it had none.
void widen(Interval& range, double low, double high) {
  if (!std::isfinite(low) || !std::isfinite(high)) return;
  if (!range.known()) {
    range = {low, high};
    return;
  }
  range = {std::min(range.low, low), std::max(range.high, high)};
}

bool usable(const EstimateRow& row) {
  return (row.flags & unusable) == 0 && row.kappa > 0 && std::isfinite(row.kappa);
}

// ln κ (and v) of the usable rows among rows.
struct Spread {
  std::size_t count = 0;
  double log_kappa = 0;
  double velocity = std::numeric_limits<double>::quiet_NaN();
};

Spread spread_of(const std::vector<const EstimateRow*>& rows) {
  std::vector<double> log_kappa;
  std::vector<double> velocity;
  for (const EstimateRow* row : rows) {
    log_kappa.push_back(std::log(row->kappa));
    if (std::isfinite(row->velocity)) velocity.push_back(row->velocity);
  }
  Spread s;
  s.count = log_kappa.size();
  if (s.count == 0) return s;
  s.log_kappa = robust_spread(log_kappa);
  if (velocity.size() >= fewest) s.velocity = robust_spread(velocity);
  return s;
}

// A standard error grown to the neighbours' scatter where that is larger.
void widen_error(double& se, double scatter) {
  if (std::isfinite(scatter) && !(se >= scatter)) se = scatter;
}

// Widens row's intervals by q·spread (divided by root, for batch means).
void widen_row(EstimateRow& row, const Spread& s, double root) {
  const double q = interval_quantile(static_cast<double>(s.count) - 1);
  const double half = q * s.log_kappa / root;
  widen(row.kappa_range, row.kappa * std::exp(-half), row.kappa * std::exp(half));
  widen_error(row.kappa_se, row.kappa * s.log_kappa / root);
  if (std::isfinite(row.velocity) && std::isfinite(s.velocity)) {
    const double half_v = q * s.velocity / root;
    widen(row.velocity_range, row.velocity - half_v, row.velocity + half_v);
    widen_error(row.velocity_se, s.velocity / root);
  }
}

// The usable windows nearest window j, at most neighbourhood of them.
std::vector<const EstimateRow*> around(const std::vector<EstimateRow*>& windows, std::size_t j,
                                       const std::vector<std::size_t>& kept) {
  const auto at =
      static_cast<std::size_t>(std::lower_bound(kept.begin(), kept.end(), j) - kept.begin());
  const std::size_t take = std::min(neighbourhood, kept.size());
  const std::size_t from = std::min(at > take / 2 ? at - take / 2 : 0, kept.size() - take);
  std::vector<const EstimateRow*> rows;
  for (std::size_t i = from; i < from + take; ++i) rows.push_back(windows[kept[i]]);
  return rows;
}

void widen_series(const Series& series, double period_h) {
  std::vector<std::size_t> kept;
  for (std::size_t j = 0; j < series.windows.size(); ++j) {
    if (usable(*series.windows[j])) kept.push_back(j);
  }
  for (std::size_t j = 0; j < series.windows.size(); ++j) {
    EstimateRow& row = *series.windows[j];
    if (!(row.kappa > 0 && std::isfinite(row.kappa))) continue;
    if (kept.size() < fewest) {
      if (row.end_h - row.start_h >= periods_of_a_long_window * period_h) continue;
      row.kappa_range = {};
      row.velocity_range = {};
      row.kappa_se = row.velocity_se = std::numeric_limits<double>::quiet_NaN();
      row.flags |= flag_bit(Flag::no_interval);
      continue;
    }
    widen_row(row, spread_of(around(series.windows, j, kept)), 1.0);
  }
  if (series.whole != nullptr && kept.size() >= fewest && usable(*series.whole)) {
    std::vector<const EstimateRow*> rows;
    rows.reserve(kept.size());
    for (const std::size_t j : kept) rows.push_back(series.windows[j]);
    widen_row(*series.whole, spread_of(rows), std::sqrt(static_cast<double>(kept.size())));
  }
}

}  // namespace

void widen_by_scatter(std::vector<EstimateRow>& rows, double period_h, int jobs) {
  // Each series its own job: no two share a row.
  const auto series = series_of(rows);
  std::vector<const Series*> all;
  all.reserve(series.size());
  for (const auto& [key, one] : series) all.push_back(&one);
  for_each_job(all.size(), jobs, [&](std::size_t k) { widen_series(*all[k], period_h); });
}
