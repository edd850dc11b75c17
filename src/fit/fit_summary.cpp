// The console text of soillab fit: what was read and what came out.
#include <algorithm>
#include <cmath>
#include <map>

#include "field/times.hpp"
#include "fit/fit_tables.hpp"
#include "model/waves.hpp"
#include "text/numbers.hpp"
#include "text/width.hpp"

namespace {

std::string depth_text(double depth_cm) {
  return short_number(depth_cm) + " cm";
}

// Undated records have no calendar origin, so their times stay plain hours with the unit attached;
// dated ones go out in ISO form without a unit.
std::string console_time(double hours, bool dated) {
  return dated ? iso_time(hours) : short_number(hours) + " h";
}

// NaN and infinity both come out as "-", so a table cell without a value is still visible as a
// cell.
std::string table_number(double value, int decimals) {
  return std::isfinite(value) ? fixed_number(value, decimals) : std::string("-");
}

// A missing reading is held as NaN, which compares unequal even to itself, so the count has to go
// through std::isnan rather than an equality test.
std::size_t missing_count(const Sensor& sensor) {
  return static_cast<std::size_t>(std::count_if(sensor.values.begin(), sensor.values.end(),
                                                [](double v) { return std::isnan(v); }));
}

// The period's top and bottom are indices into record.sensors, not depths, so they hold only while
// that list keeps its order. Sensors without data are held apart by name and are appended after
// the list.
std::string sensors_line(const FieldPeriod& period) {
  const Record& record = period.record;
  std::string text = "sensors: ";
  for (std::size_t k = 0; k < record.sensors.size(); ++k) {
    text += (k == 0 ? "" : ", ") + depth_text(record.sensors[k].depth_cm);
    if (k == period.top) text += " (top)";
    if (k == period.bottom) text += " (bottom)";
  }
  for (const auto& name : period.unused) text += "; " + name + " left out: no data in the period";
  return text + "\n";
}

// Sensors without gaps are left out of the line: with 3 values missing at 10 cm and 12 at 30 cm it
// reads "10 cm 3, 30 cm 12". An empty text therefore means that no sensor has a gap, and becomes
// "none".
std::string missing_line(const Record& record) {
  std::string text;
  for (const auto& sensor : record.sensors) {
    if (const std::size_t n = missing_count(sensor); n > 0) {
      text += (text.empty() ? "" : ", ") + depth_text(sensor.depth_cm) + " " + std::to_string(n);
    }
  }
  return "missing values: " + (text.empty() ? std::string("none") : text) + "\n";
}

}  // namespace

// The number of decimals follows from the decimal magnitude: 3 minus floor(log10(size)). For
// 0.00123 the magnitude is -3, which gives 6 decimals and "0.001230"; for 250 it is 2, which gives
// "250.0".
std::string estimate_number(double value) {
  if (!std::isfinite(value)) return "-";
  const double size = std::fabs(value);
  // Zero is excluded here because it is below 1e-3 and would otherwise be written as a power of
  // ten.
  if (size != 0 && (size >= 1e5 || size < 1e-3)) return scientific_number(value, 2);
  // log10(0) is minus infinity, and converting that to int is undefined, so zero takes magnitude 0
  // and prints with three decimals.
  const int magnitude = size == 0 ? 0 : static_cast<int>(std::floor(std::log10(size)));
  // From 10000 up to 1e5 the magnitude is 4 and the difference -1; the clamp makes it 0 decimals,
  // so 12345 keeps all five digits. The upper limit of 6 is just reached at 0.001.
  return fixed_number(value, std::clamp(3 - magnitude, 0, 6));
}

// An estimate that is not finite hides its interval too, even a known one, so no range stands
// beside a dash.
std::string with_range(double value, const Interval& range) {
  if (!std::isfinite(value)) return "-";
  std::string text = estimate_number(value);
  if (range.known()) {
    text += " (" + estimate_number(range.low) + "–" + estimate_number(range.high) + ")";
  }
  return text;
}

// The period must hold at least one sample, since its first and last times are read without a
// check. The record supplies what was read, while the sampling interval and the stretches come
// from the fit.
std::string record_summary(const FieldPeriod& period, const FieldFit& fit) {
  const Record& record = period.record;
  std::string text = "read: " + std::to_string(record.files.size()) +
                     (record.files.size() == 1 ? " file" : " files") + " (" + record.layout +
                     " layout)\n";
  if (!record.station.empty()) text += "station: " + record.station + "\n";
  if (record.dated) {
    text += "clock: " +
            (record.clock.empty() ? std::string("not stated in the files (--utc-offset states it)")
                                  : record.clock + " (the times shown and written are on it)") +
            "\n";
  }
  text += "period: " + console_time(record.times_h.front(), record.dated) + " to " +
          console_time(record.times_h.back(), record.dated) + ", " + std::to_string(record.size()) +
          " samples every " + short_number(fit.interval_h) + " h\n";
  text += sensors_line(period) + missing_line(record);
  // These are the segments of the fit period alone; those of a test period are not counted.
  const std::size_t segments = fit.fit.data.segments.size();
  // The reason for the restarts is given when there are at least two stretches, as a single one
  // has none. Frozen stretches are named as a second cause only if some were left out.
  text += "boundary series: " + std::to_string(segments) +
          (segments == 1 ? " stretch" : " stretches") +
          (segments > 1 ? fit.frozen.stretches > 0
                              ? " (the model restarts after each gap longer than --max-gap and "
                                "each frozen stretch left out)"
                              : " (the model restarts after each gap longer than --max-gap)"
                        : "") +
          "\n";
  return text;
}

namespace {

// A line's columns, each padded to its width and at least two spaces apart,
// so that no two numbers ever run together.
struct Column {
  std::string text;
  std::size_t width;
  bool left = false;
};

// The line starts with one space and every column adds two, so the table is indented by three.
// Trailing blanks are cut afterwards, because an empty flags cell at the end would otherwise leave
// its padding behind.
std::string columns_line(const std::vector<Column>& columns) {
  std::string line = " ";
  for (const Column& c : columns) {
    line += "  " + (c.left ? pad_right(c.text, c.width) : pad_left(c.text, c.width));
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

// The depth is compared exactly, so upper must be the stored value itself and not a rounded or
// recomputed one. The lower depth is not part of the search: the first match wins. The pointer
// refers into fit.estimates and lasts as long as that vector is unchanged; nullptr means there is
// no such row.
const EstimateRow* whole_row(const FieldFit& fit, const std::string& method, double upper) {
  for (const auto& row : fit.estimates) {
    if (row.window == "all" && row.method == method && row.upper_cm == upper) return &row;
  }
  return nullptr;
}

// The whole period's formula estimates: a line per pair and method.
std::string formula_table(const FieldFit& fit, const FitRequest& request) {
  // λ needs the heat capacity, so its column exists only when the request gives one. The heading
  // and the rows below must both test this, or their columns would no longer line up.
  const bool lambda = request.capacity.has_value();
  std::string text =
      "whole period, between neighbouring sensors (κ in cm²/h and v in cm/h, each "
      "with its 95 % interval" +
      std::string(lambda ? "; λ = κ·C in J/(cm·h·K)" : "") + "):\n";
  // The widths here are repeated in the rows below and have to be changed together with them.
  std::vector<Column> head = {
      {"pair", 11, true}, {"method", 15, true}, {"κ", 24, true}, {"v", 26, true}};
  if (lambda) head.push_back({"λ", 9});
  head.push_back({"flags", 5, true});
  text += columns_line(head);
  for (const auto& row : fit.estimates) {
    // The whole period's amplitude row stands for its pair, so each such row starts one group of
    // lines; the other methods are then looked up by the same upper depth. A pair without an
    // amplitude row would not appear in the table.
    if (row.window != "all" || row.method != "amplitude") continue;
    const std::string pair = short_number(row.upper_cm) + "–" + short_number(row.lower_cm) + " cm";
    bool first = true;
    for (const char* method : {"amplitude", "phase", "amplitude-phase"}) {
      const EstimateRow* r = whole_row(fit, method, row.upper_cm);
      if (r == nullptr) continue;
      // The pair is named on the first line of its group only. A velocity that is not finite
      // leaves its cell blank, where with_range would have put the dash that the legend explains
      // as a failed estimate.
      std::vector<Column> line = {
          {first ? pair : "", 11, true},
          {method, 15, true},
          {with_range(r->kappa, r->kappa_range), 24, true},
          {std::isfinite(r->velocity) ? with_range(r->velocity, r->velocity_range) : std::string(),
           26, true}};
      if (lambda) line.push_back({table_number(r->conductivity, 2), 9});
      line.push_back({flags_text(r->flags), 5, true});
      text += columns_line(line);
      first = false;
    }
  }
  return text;
}

std::string grid_line(const FieldFit& fit, const FitRequest& request) {
  const NumericalFit& best = fit.whole.fit;
  const ColumnData& data = fit.fit.data;
  // N counts the nodes between the two boundary sensors, which makes N + 1 intervals: a column
  // from 10 to 50 cm with N = 39 has dz = 40 / 40 = 1 cm.
  const double dz = (data.bottom_cm - data.top_cm) / (best.grid.N + 1);
  // grid_change is a fraction and is shown in percent, so 0.0012 reads as 0.12 %. A value that is
  // not finite stands for a comparison that was not made.
  return "  grid: N = " + std::to_string(best.grid.N) + " nodes (dz = " + short_number(dz, 3) +
         " cm), steps of at most " + short_number(best.grid.dt_h, 3) +
         " h, θ = " + short_number(request.settings.theta) + "; halving both moved κ by " +
         (std::isfinite(fit.whole.grid_change)
              ? short_number(100 * fit.whole.grid_change, 2) + " %"
              : std::string("(not tried: the finer grid would take too long)")) +
         (fit.whole.grid_settled ? "" : " (more than 0.5 %: a finer grid would take too long)") +
         "; " + std::to_string(best.evaluations) + " model runs\n";
}

// The estimates come from the fit itself, but the intervals and flags come from its row in the
// estimates, so that console and estimates.csv agree. Without a fit the grid line is left out as
// well.
std::string numerical_text(const FieldFit& fit, const FitRequest& request) {
  const NumericalFit& best = fit.whole.fit;
  if (!best.found) {
    return "numerical: not fitted: no sensor between the top and bottom sensors has data to "
           "predict\n";
  }
  const ColumnData& data = fit.fit.data;
  // The numerical row spans the whole column, so it is found under the depth of the column's top
  // sensor. It may be absent, in which case the fit's own intervals are used and no flags are
  // shown.
  const EstimateRow* row = whole_row(fit, "numerical", data.top_cm);
  // The intervals estimates.csv holds: the fit's own, widened where the
  // windows' batch means scatter more.
  const Interval kappa_range = row != nullptr ? row->kappa_range : best.kappa_range;
  const Interval velocity_range = row != nullptr ? row->velocity_range : best.velocity_range;
  std::string text = "numerical (" + short_number(data.top_cm) + "–" +
                     short_number(data.bottom_cm) +
                     " cm): κ = " + with_range(best.transport.kappa, kappa_range) + " cm²/h";
  if (request.settings.advection)
    text += ", v = " + with_range(best.transport.velocity, velocity_range) + " cm/h";
  // λ is the product of κ and the capacity, given without an interval: κ = 11 cm²/h with C = 2
  // J/(cm³·K) gives 22.00 J/(cm·h·K).
  if (request.capacity)
    text += ", λ = " + estimate_number(best.transport.kappa * *request.capacity) + " J/(cm·h·K)";
  text += ", rmse " + short_number(best.rmse, 3) + " °C at the sensors in between";
  if (row != nullptr && row->flags != 0) text += "; flags: " + flags_text(row->flags);
  return text + "\n" + grid_line(fit, request);
}

// How many windows carry each flag, by any method or pair.
std::string window_flags_text(const FieldFit& fit, const FitRequest& request) {
  // Windows are told apart by their start time, and the flags of all their rows are merged bit by
  // bit. Three rows of one window with the same flag thus count once, while a window with two
  // different flags counts under both, so the counts may add up to more than the number of
  // windows.
  std::map<double, Flags> by_window;
  std::size_t sound_numerical = 0;
  for (const auto& row : fit.estimates) {
    // The whole period has to be skipped: its start can equal that of the first window, and its
    // flags would then be merged into that window's.
    if (row.window == "all") continue;
    by_window[row.start_h] |= row.flags;
    // A window counts as sound here by its numerical row alone; flags on its formula rows do not
    // matter.
    if (row.method == "numerical" && row.flags == 0 && std::isfinite(row.kappa)) ++sound_numerical;
  }
  std::string counts;
  for (const ChoiceName<Flag>& named : flag_names) {
    // A structured binding cannot be captured by the lambda in C++17's rules,
    // which clang-tidy's clang 14 still keeps.
    const Flag flag = named.value;
    const auto n = std::count_if(by_window.begin(), by_window.end(),
                                 [&](const auto& w) { return has_flag(w.second, flag); });
    if (n > 0) {
      counts += (counts.empty() ? "" : ", ") + std::string(named.name) + " " + std::to_string(n);
    }
  }
  const std::string kind = window_name(request.window);
  std::string text = "windows: " + std::to_string(fit.windows) + " " + kind + " windows";
  if (fit.whole.fit.found) {
    text += "; the numerical fit in " + std::to_string(fit.windows_fitted) + " of them, " +
            std::to_string(sound_numerical) + " without a flag";
  }
  text +=
      "\n  flagged (by any method or pair): " + (counts.empty() ? std::string("none") : counts) +
      "\n";
  return text;
}

// The index k runs over the sensor depths and the scores alike, so both must keep the same order.
// The widths match the heading in error_table.
void add_error_rows(std::string& text, const char* label, const PeriodRun& run) {
  for (std::size_t k = 0; k < run.data.depths_cm.size(); ++k) {
    text += columns_line({{label, 6, true},
                          {depth_text(run.data.depths_cm[k]), 7},
                          {table_number(run.scores.model_rmse(k), 3), 7},
                          {table_number(run.scores.line_rmse(k), 3), 13}});
  }
}

// Without a numerical fit the whole table is dropped, a test period's rows included.
std::string error_table(const FieldFit& fit) {
  if (!fit.whole.fit.found) return {};
  std::string text =
      "error at the sensors in between (rmse, °C):\n" +
      columns_line({{"period", 6, true}, {"depth", 7}, {"model", 7}, {"interpolation", 13}});
  add_error_rows(text, "fit", fit.fit);
  if (fit.test) add_error_rows(text, "test", *fit.test);
  return text;
}

// The note once, naming every pair it concerns.
std::string conduction_note(const FieldFit& fit) {
  if (fit.mismatches.empty()) return {};
  std::string pairs;
  for (std::size_t k = 0; k < fit.mismatches.size(); ++k) {
    const auto& m = fit.mismatches[k];
    // The test for the last pair comes before the comma, so two pairs are joined by "and" alone
    // and three read "a, b and c". The 30 % limit is not checked here: whatever is in the
    // mismatches is reported.
    pairs += std::string(k == 0                           ? ""
                         : k + 1 == fit.mismatches.size() ? " and "
                                                          : ", ") +
             short_number(m.upper_cm) + " and " + depth_text(m.lower_cm) + " (" +
             estimate_number(m.amplitude_kappa) + " against " + estimate_number(m.phase_kappa) +
             ")";
  }
  return "note: the amplitude and phase estimates differ by more than 30 % between " + pairs +
         ": pure conduction does not describe these sensors. The usual causes: sensor depths off "
         "by a centimetre or two, layers of different soil, water moving.\n";
}

// "30, 50 cm"-like list of depths, without the unit.
std::string depth_list(const std::vector<double>& depths_cm) {
  std::string depths;
  for (const double d : depths_cm) depths += (depths.empty() ? "" : ", ") + short_number(d);
  return depths;
}

// The note once where sensors lie far below the daily wave: left out of
// the column by default, or in it because --bottom asked for them.
std::string depth_note(const FieldFit& fit) {
  // Sensors left out of the column take precedence, so at most one of the two notes is printed.
  // The 5 % follows from the three damping depths: exp(-3) is about 0.0498.
  if (!fit.below_column_cm.empty()) {
    return "note: the column stops at " + short_number(fit.fit.data.bottom_cm) +
           " cm: " + depth_list(fit.below_column_cm) +
           " cm lie more than three damping depths below the top sensor, where\n"
           "  the daily wave is under 5 % of the top's; their pairs' formulas are above, "
           "--bottom " +
           short_number(fit.below_column_cm.back()) + " fits them too.\n";
  }
  if (fit.deep_sensors_cm.empty()) return {};
  const std::string depths = depth_list(fit.deep_sensors_cm);
  return "note: the column reaches far below the daily wave: " + depths +
         " cm lie more than three damping depths\n  (d = " + short_number(fit.damping_depth_cm, 3) +
         " cm) below the top sensor, where the wave is under 5 % of the top's: a logger's own\n"
         "  daily artefact may be all there is.\n";
}

// The plausible limits are inserted from their constants and follow them, but the flag words are
// typed out and must be kept in step with flag_names by hand.
std::string legend() {
  return "legend: - no estimate, its flags say why; flags: low-signal, at-bound, short-window, "
         "not-converged,\n  frozen, implausible (outside " +
         short_number(plausible_kappa_low) + "–" + short_number(plausible_kappa_high) +
         " cm²/h, or v past ±" + short_number(plausible_velocity) +
         " cm/h over the whole period), suspect-data,\n  not-downward, no-interval (man soillab "
         "says each); every window's in estimates.csv\n";
}

}  // namespace

// The text has two independent parts: switching the data checks off still leaves the frozen ground
// reported. The frozen part returns from several places, and every branch must end the line
// itself.
std::string checks_summary(QcMode mode, const std::vector<QualityFinding>& findings,
                           const FieldFit& fit, const FitRequest& request) {
  std::string text = "data checks (--qc " + std::string(name_of(qc_names, mode)) + "): ";
  if (mode == QcMode::off) {
    text += "none made\n";
  } else {
    // Only a count of exactly one takes the singular, so zero reads "0 spikes".
    const auto count = [&](QualityReason reason, const char* one, const char* many) {
      const std::size_t n = count_reason(findings, reason);
      return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    // The range shown is that of a default QualityLimits, so the findings must come from checks
    // run with those defaults for the text to hold.
    text += count(QualityReason::out_of_range, "value out of range", "values out of range") + " (" +
            short_number(QualityLimits{}.lowest_C) + " to " +
            short_number(QualityLimits{}.highest_C) + " °C), " +
            count(QualityReason::spike, "spike", "spikes") + ", " +
            count(QualityReason::stuck, "stuck reading", "stuck readings") + " (24 h or more)";
    // With no findings nothing was done to the data, so the line simply ends. Otherwise any mode
    // but drop is described as keeping the values.
    text += findings.empty() ? std::string("\n")
            : mode == QcMode::drop
                ? ": removed, treated as missing; qc.csv lists them\n"
                : ": kept, their windows flagged suspect-data; qc.csv lists them\n";
  }
  const FrozenGround& frozen = fit.frozen;
  const std::string below = short_number(request.frozen_below_C) + " °C";
  if (frozen.readings == 0) return text + "frozen ground: no reading at or below " + below + "\n";
  std::string depths;
  for (const double d : frozen.depths_cm) depths += (depths.empty() ? "" : ", ") + short_number(d);
  // This ends with a line break and two spaces: the sentence for the chosen mode follows as an
  // indented second line.
  text += "frozen ground: " + std::to_string(frozen.readings) + " readings at or below " + below +
          " (at " + depths +
          " cm), where latent heat may be at work and pure conduction does "
          "not hold; qc.csv lists them and their windows are flagged frozen\n  ";
  if (request.frozen == FrozenMode::model) {
    return text + "run through by the model, which freezes the soil's water (θw = " +
           short_number(request.water.content) +
           ") with its latent heat; the numerical rows are not flagged frozen (--frozen model)\n";
  }
  if (request.frozen == FrozenMode::keep) {
    return text + "kept in the whole-period estimates, which are flagged frozen (--frozen keep)\n";
  }
  // What remains after the model and keep modes is exclusion, the one case where hours and
  // stretches left out are reported.
  return text + short_number(frozen.hours_left_out) + " h in " + std::to_string(frozen.stretches) +
         (frozen.stretches == 1 ? " stretch" : " stretches") +
         " (with a margin of up to 12 h either side) left out of the whole-period estimates, the "
         "model restarting after each (--frozen exclude)\n";
}

// A daily wave of 24 h has ω = 2π/24, about 0.2618 /h. The error table and both notes are empty
// strings where they do not apply, so all parts can be joined without tests. The formula table
// must stay before the depth note, which refers to the formulas above it.
std::string fit_summary(const FieldFit& fit, const FitRequest& request) {
  std::string text = "wave: period " + short_number(request.settings.period_h) +
                     " h (ω = " + short_number(angular_frequency(request.settings.period_h), 4) +
                     " /h)\n";
  return text + formula_table(fit, request) + numerical_text(fit, request) +
         window_flags_text(fit, request) + error_table(fit) + conduction_note(fit) +
         depth_note(fit) + legend();
}
