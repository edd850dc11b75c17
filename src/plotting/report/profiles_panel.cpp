#include "plotting/report/profiles_panel.hpp"

#include <cmath>
#include <string>

#include "plotting/gnuplot_script.hpp"

namespace report {

namespace {

// One colour per eighth of the period (for the day, per 3 hours from
// 00:00), going round the hue circle: neighbouring times, the last and the
// first included, never look alike (any two lie at least 39 apart in
// CIELAB, ΔE*76).
const char* const profile_colours[profiles_per_period] = {
    "#1f4e9c",  // 1st eighth (00:00) blue
    "#9b45c2",  // 2nd (03:00) violet
    "#d01c8b",  // 3rd (06:00) magenta
    "#d7191c",  // 4th (09:00) red
    "#f07f00",  // 5th (12:00) orange
    "#a68a00",  // 6th (15:00) ochre
    "#2e9a2e",  // 7th (18:00) green
    "#1598a8",  // 8th (21:00) teal
};

// A profile as a data block's index: depth, numerical, closed form per
// point, from the surface when the step knows it down to the bottom face
// when it knows that (whose closed form is not given), and the two blank
// lines that end an index.
void write_profile_rows(std::ostream& gp, const StepRecord& step) {
  // At the surface the two sides share the boundary's temperature.
  if (std::isfinite(step.surface_C)) {
    gp << "0 " << data_number(step.surface_C) << ' ' << data_number(step.surface_C) << '\n';
  }
  write_rows(gp, step.rows);
  if (const double bottom = known_bottom_cm(step); std::isfinite(bottom)) {
    gp << data_number(bottom) << ' ' << data_number(step.bottom_C) << " NaN\n";
  }
  gp << "\n\n";
}

// The surface (closed form alike) and the bottom face (numerical alone)
// over the period, when its steps know them.
void widen_by_ends(Envelope& envelope, const ReportRun& run, const ShownPeriod& period) {
  Extent surface, bottom;
  for (const StepRecord* step : period.steps) {
    surface.widen(step->surface_C);
    if (std::isfinite(known_bottom_cm(*step))) {
      bottom.widen(step->bottom_C);
    }
  }
  if (!surface.empty()) {
    envelope.depths_cm.insert(envelope.depths_cm.begin(), 0.0);
    envelope.numerical.insert(envelope.numerical.begin(), surface);
    envelope.closed_form.insert(envelope.closed_form.begin(), surface);
  }
  if (!bottom.empty()) {
    envelope.depths_cm.push_back(run.bottom_cm);
    envelope.numerical.push_back(bottom);
    envelope.closed_form.emplace_back();
  }
}

// The period's range, drawn first so that it lies under the profiles.
void write_envelope_items(std::ostream& gp) {
  gp << "$envelope using 2:1 with filledcurves closed fillcolor rgb '#d9d9d9' "
        "fillstyle solid 0.7 noborder notitle,\\\n"
     << "  $envelope using 3:1 with lines dashtype 2 linecolor rgb '#808080' notitle,\\\n"
     << "  $envelope using 4:1 with lines dashtype 2 linecolor rgb '#808080' notitle";
}

// The range's entries, named last in the key, after the range's own items.
void write_envelope_key(std::ostream& gp, const ShownPeriod& period) {
  gp << ",\\\n  "
     << "keyentry with filledcurves fillcolor rgb '#d9d9d9' fillstyle solid 0.7 noborder "
        "title \""
     << period_noun(period.length_h) << "'s range\","
     << "\\\n  keyentry with lines dashtype 2 linecolor rgb '#808080' "
        "title \"closed-form range\"";
}

}  // namespace

Extent Envelope::all() const {
  Extent seen;
  for (std::size_t i = 0; i < depths_cm.size(); ++i) {
    seen.widen(numerical[i]);
    seen.widen(closed_form[i]);
  }
  return seen;
}

ShownPeriod with_full_range(ShownPeriod period, const ReportOptions& options) {
  const double slack_h = 1e-9 * std::max(1.0, std::fabs(period.start_h) + period.length_h);
  if (options.range.size() == 2 && std::fabs(options.range_start_h - period.start_h) <= slack_h) {
    for (const StepRecord& extreme : options.range) {
      period.steps.push_back(&extreme);
    }
  }
  return period;
}

Envelope period_envelope(const ReportRun& run, const ShownPeriod& period) {
  Envelope envelope;
  for (const auto& row : run.last_rows) {
    envelope.depths_cm.push_back(row.depth_cm);
  }
  envelope.numerical.resize(run.depth_count);
  envelope.closed_form.resize(run.depth_count);
  bool any_in_period = false;
  for (const StepRecord* step : period.steps) {
    if (!run.has_layout(*step)) {
      continue;
    }
    for (std::size_t i = 0; i < run.depth_count; ++i) {
      envelope.numerical[i].widen(step->rows[i].numerical_C);
      envelope.closed_form[i].widen(step->rows[i].closed_form_C);
    }
    any_in_period = true;
  }
  envelope.drawn = any_in_period && run.depth_count > 0;
  if (envelope.drawn) {
    widen_by_ends(envelope, run, period);
  }
  return envelope;
}

void write_profiles_block(std::ostream& gp, const std::vector<Profile>& profiles) {
  gp << "$profiles << EOD\n";
  for (const Profile& profile : profiles) {
    write_profile_rows(gp, *profile.step);
  }
  gp << "EOD\n";
}

// A closed outline: down along the minimum, back up along the maximum; the
// closed form's two bounds ride along on the way down.
void write_envelope_block(std::ostream& gp, const Envelope& envelope) {
  if (!envelope.drawn) {
    return;
  }
  gp << "$envelope << EOD\n";
  for (std::size_t i = 0; i < envelope.depths_cm.size(); ++i) {
    gp << data_number(envelope.depths_cm[i]) << ' ' << data_number(envelope.numerical[i].low) << ' '
       << data_number(envelope.closed_form[i].low) << ' '
       << data_number(envelope.closed_form[i].high) << '\n';
  }
  for (std::size_t i = envelope.depths_cm.size(); i-- > 0;) {
    gp << data_number(envelope.depths_cm[i]) << ' ' << data_number(envelope.numerical[i].high)
       << " NaN NaN\n";
  }
  gp << "EOD\n";
}

void write_profile_items(std::ostream& gp, const std::vector<Profile>& profiles,
                         const ShownPeriod& period, bool flux, const char* separator) {
  constexpr std::size_t most_markers = 30;
  const char* data = flux ? "$flux" : "$profiles";
  for (std::size_t k = 0; k < profiles.size(); ++k) {
    const StepRecord& step = *profiles[k].step;
    const std::size_t points = flux ? step.faces.size() : step.rows.size() + 2;
    const std::size_t interval = (points + most_markers - 1) / most_markers;
    const char* colour = profile_colours[profiles[k].slot];
    gp << separator << data << " index " << k
       << " using 2:1 with linespoints pointtype 7 pointsize 0.6 "
       << (interval > 1 ? "pointinterval " + std::to_string(interval) + " " : std::string())
       << "linewidth 2 linecolor rgb '" << colour << "' "
       << (flux ? std::string("notitle")
                : "title " + gnuplot_string(profile_label(period, step.time_h)))
       << ",\\\n  " << data << " index " << k << " using 3:1 with lines dashtype 2 linewidth 1.5 "
       << "linecolor rgb '" << colour << "' notitle";
    separator = ",\\\n  ";
  }
}

void profiles_panel(std::ostream& gp, const ReportRun& run, const ShownPeriod& period,
                    const std::vector<Profile>& profiles, const Envelope& envelope,
                    const Frame& frame) {
  gp << place(frame) << no_marks << "set title \"Profiles of " << period_days(period) << ' '
     << profile_times(run, period) << "\\nsolid numerical, dashed closed form\"\n"
     << profile_axes(run.temperature, run.bottom_cm) << interface_marks(run)
     << (envelope.all().crosses_zero() ? freezing_mark(true) : "")
     // Hours counted from the run's start, not a clock: the case sets none.
     << "set key outside right top title '"
     << (period.within_one_day() ? "model time (h:min)" : "model time") << "'\nplot ";
  // The period always holds a step, so the plot has at least one item
  // unless no depth is written (an empty plot then keeps the panel's axes).
  if (run.depth_count == 0) {
    gp << "NaN notitle\n";
    return;
  }
  const char* separator = "";
  if (envelope.drawn) {
    write_envelope_items(gp);
    separator = ",\\\n  ";
  }
  write_profile_items(gp, profiles, period, false, separator);
  if (envelope.drawn) {
    write_envelope_key(gp, period);
  }
  gp << "\n";
}

}  // namespace report
