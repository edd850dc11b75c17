/*
 * Narrows a record to a time span and to the sensors worth using in it, then picks a top and a
 * bottom sensor. choose_period turns the typed limits into hours on the record's clock, copies
 * that span, drops sensors that were not asked for or hold no data, and only then looks up top and
 * bottom, because their indexes point into the reduced list. A request that cannot be met ends in
 * an InputError naming the option or the files.
 */
#include "field/period.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "field/times.hpp"
#include "text/numbers.hpp"

// Up to three names are listed in full; four files a, b, c and d give "a and 3 more".
std::string files_named(const Record& record) {
  if (record.files.size() > 3) {
    return record.files.front() + " and " + std::to_string(record.files.size() - 1) + " more";
  }
  std::string text;
  for (std::size_t k = 0; k < record.files.size(); ++k) {
    text += (k == 0 ? "" : ", ") + record.files[k];
  }
  return text;
}

// A slashed date typed on the command line is read whichever way it can
// only be; one that could be two dates is refused rather than guessed.
double option_time(const Record& record, const std::string& option, const std::string& text) {
  const auto parsed = read_time_readings(text, "");
  if (!parsed) {
    throw InputError(option + ": '" + text +
                     "' is not a time (2016-06-01, 2016-06-01 13:00, 01.06.2016 13:00, "
                     "6/13/2016 1:00 PM or hours)");
  }
  // 01/02/2016 has two differing readings and is refused; 6/13/2016 has just the month-first one,
  // and 5/5/2016 reads the same both ways, so these pass.
  if (parsed->month_first && parsed->day_first && *parsed->month_first != *parsed->day_first) {
    throw InputError(option + ": '" + text + "' could be " + iso_time(*parsed->day_first) + " or " +
                     iso_time(*parsed->month_first) + "; write it as 2016-06-01 13:00");
  }
  // A record without times cannot show whether it is dated, so the kind is compared only when it
  // has some.
  if (!record.times_h.empty() && parsed->dated != record.dated) {
    throw InputError(option + ": '" + text + "' is " +
                     (parsed->dated ? "a date" : "a number of hours") + " but the times of " +
                     files_named(record) + " are " + (record.dated ? "dates" : "hours"));
  }
  if (parsed->offset_min && !record.utc_offset_min) {
    throw InputError(option + ": '" + text + "' states an offset from UTC, but the clock of " +
                     files_named(record) + " is not stated (--utc-offset gives it)");
  }
  // A time with an offset is brought onto the record's clock.
  const double hours = parsed->month_first ? *parsed->month_first : *parsed->day_first;
  // With the record at +60 minutes and a text of 12:00 at offset 0, 1 hour is added, giving 13:00.
  // A text without an offset is taken as already on the record's clock. The check above guarantees
  // that utc_offset_min is set when it is read here.
  return hours + (parsed->offset_min ? (*record.utc_offset_min - *parsed->offset_min) / 60.0 : 0.0);
}

// Keeps times from from_h up to but not including to_h: of 0, 1, 2, 3 the limits 1 and 3 keep 1
// and 2. The binary searches need increasing times, and each sensor needs one value per time,
// since the same offsets cut both. The second search starts at first, so a to_h before from_h
// gives an empty cut.
Record cut_record(const Record& record, double from_h, double to_h) {
  const auto first = std::lower_bound(record.times_h.begin(), record.times_h.end(), from_h);
  const auto last = std::lower_bound(first, record.times_h.end(), to_h);
  const auto begin = first - record.times_h.begin();
  const auto end = last - record.times_h.begin();
  Record cut;
  cut.files = record.files;
  cut.layout = record.layout;
  cut.dated = record.dated;
  cut.station = record.station;
  cut.latitude_deg = record.latitude_deg;
  cut.longitude_deg = record.longitude_deg;
  cut.clock = record.clock;
  cut.utc_offset_min = record.utc_offset_min;
  cut.times_h.assign(first, last);
  for (const auto& sensor : record.sensors) {
    // Sources are cut only when there is one per value; otherwise the offsets could run past their
    // end, and the cut sensor gets none.
    const bool sourced = sensor.sources.size() == sensor.values.size();
    cut.sensors.push_back(
        {sensor.name, sensor.depth_cm,
         std::vector<double>(sensor.values.begin() + begin, sensor.values.begin() + end),
         sourced ? std::vector<ValueSource>(sensor.sources.begin() + begin,
                                            sensor.sources.begin() + end)
                 : std::vector<ValueSource>()});
  }
  return cut;
}

namespace {

std::string depth_list(const Record& record) {
  std::string text;
  for (std::size_t k = 0; k < record.sensors.size(); ++k) {
    text += (k == 0 ? "" : ", ") + short_number(record.sensors[k].depth_cm);
  }
  return text + " cm";
}

// The index is valid only for the record passed in. The tolerance absorbs rounding in depths
// converted from other units.
std::size_t sensor_index(const Record& record, double depth, const std::string& option) {
  for (std::size_t k = 0; k < record.sensors.size(); ++k) {
    if (std::fabs(record.sensors[k].depth_cm - depth) < 1e-9) return k;
  }
  throw InputError(option + " " + short_number(depth) + ": no sensor at " + short_number(depth) +
                   " cm in " + files_named(record) + " (sensors at " + depth_list(record) + ")");
}

bool has_data(const Sensor& sensor) {
  return std::any_of(sensor.values.begin(), sensor.values.end(),
                     [](double v) { return !std::isnan(v); });
}

// The --depths sensors (all when none named) that have data in the period.
void keep_sensors(FieldPeriod& period, const Record& full, const PeriodRequest& request) {
  // Relies on cut_record having kept every sensor in order, so k means the same in both records.
  // Sensors asked for but holding only NaN are named in unused; those not asked for are dropped
  // without a note. The list is replaced after the loop because the loop still reads it.
  std::vector<Sensor> kept;
  for (std::size_t k = 0; k < full.sensors.size(); ++k) {
    const Sensor& sensor = period.record.sensors[k];
    const bool asked = request.depths.empty() ||
                       std::any_of(request.depths.begin(), request.depths.end(),
                                   [&](double d) { return std::fabs(d - sensor.depth_cm) < 1e-9; });
    if (!asked) continue;
    if (has_data(sensor)) {
      kept.push_back(sensor);
    } else {
      period.unused.push_back(sensor.name);
    }
  }
  period.record.sensors = std::move(kept);
}

}  // namespace

FieldPeriod choose_period(const Record& record, const PeriodRequest& request) {
  // Called just for its refusal of unknown depths. It checks the full record, so a depth whose
  // sensor has no data in the period passes here and ends up in unused.
  for (const double depth : request.depths) sensor_index(record, depth, "--depths");
  const double inf = std::numeric_limits<double>::infinity();
  const double from = request.from.empty() ? -inf : option_time(record, "--from", request.from);
  const double to = request.to.empty() ? inf : option_time(record, "--to", request.to);
  FieldPeriod period;
  period.record = cut_record(record, from, to);
  if (period.record.times_h.empty()) {
    throw InputError(files_named(record) + ": no samples in the period" +
                     (record.times_h.empty()
                          ? std::string(" (the files hold no data)")
                          : " (the record runs from " +
                                record_time(record.times_h.front(), record.dated) + " to " +
                                record_time(record.times_h.back(), record.dated) + ")"));
  }
  keep_sensors(period, record, request);
  if (period.record.sensors.size() < 2) {
    throw InputError(files_named(record) + ": fewer than two sensors with data in the period");
  }
  // Searched in the reduced record, so a sensor dropped above is refused here as not found. The
  // defaults are the first and last kept sensors in list order, whatever their depths.
  period.top = request.top ? sensor_index(period.record, *request.top, "--top") : 0;
  period.bottom = request.bottom ? sensor_index(period.record, *request.bottom, "--bottom")
                                 : period.record.sensors.size() - 1;
  // Depth grows downwards, so top needs the smaller number: 20 over 10 is refused, and so is the
  // same sensor given for both.
  if (!(period.record.sensors[period.top].depth_cm <
        period.record.sensors[period.bottom].depth_cm)) {
    throw InputError("--top " + short_number(period.record.sensors[period.top].depth_cm) +
                     " cm is not above --bottom " +
                     short_number(period.record.sensors[period.bottom].depth_cm) + " cm");
  }
  return period;
}
