// The period the profiles and the flux panels show (the run's last whole
// day or year) and the profiles drawn over it, an eighth of it apart.
#pragma once

#include <string>
#include <vector>

#include "plotting/report/report_run.hpp"

namespace report {

// "day 3" for any time of the third day.
std::string day_name(double time_h);

// The period the profiles panel shows: where it starts, how long it lasts
// and its steps.
struct ShownPeriod {
  double start_h = 0;
  double length_h = hours_per_day;
  std::vector<const StepRecord*> steps;

  double interval_h() const { return length_h / profiles_per_period; }
  // Whether every profile's time lies in the day the period starts in (the
  // day, and a shorter period that does not cross midnight): the profiles
  // are then named by their time of day alone.
  bool within_one_day() const {
    return length_h <= hours_per_day &&
           day_name(start_h) == day_name(start_h + (profiles_per_period - 1) * interval_h());
  }
};

// The last whole period. When no step lies in it (a run joined late), the
// period of the last step: the chart shows only steps of the period its
// title names.
ShownPeriod last_whole_period(const std::vector<StepRecord>& steps, double period_h);

// What the period is called in the legend: the day, the year, or neither.
std::string period_noun(double period_h);

// A profile drawn for the period, in the colour of its mark.
struct Profile {
  const StepRecord* step;
  int slot;  // index of the mark, 0 … profiles_per_period − 1
};

// The step nearest each mark, labelled with its own time. Steps longer than
// a mark's interval serve several marks: each is drawn once, in the colour
// of the mark nearest it, so that distinct profiles differ in colour.
std::vector<Profile> period_profiles(const ShownPeriod& period);

// A profile's name in the legend: its time of day within one day, its day
// when the profiles lie a day or more apart, else both.
std::string profile_label(const ShownPeriod& period, double time_h);

// "day 3" for a period within one day, else "days 366–731": its first and
// last day.
std::string period_days(const ShownPeriod& period);

// How often the profiles are drawn: "at the steps nearest every 3 h" (in
// days from two days on), or "at each step" when steps are longer.
std::string profile_times(const ReportRun& run, const ShownPeriod& period);

}  // namespace report
