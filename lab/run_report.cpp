/*
 * Decides which steps of a run are recorded, turns a step into a record and words the summary of
 * the finished run. record_stride fixes the spacing from the planned number of steps, and
 * is_recorded applies that spacing step by step. animation_frames thins the records once more, by
 * position in the list and not by step number. Both thinnings keep the first and the last entry.
 */
#include "run_report.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "soil_model.hpp"

// Takes the smallest stride that meets the step limit and the row limit, then widens it until the
// extra last step fits too. With a limit of 5000 steps, 10000 steps start at stride 2, which keeps
// 5000 odd steps and step 10000, one too many; stride 3 keeps 3334. At stride 1 the last step is
// already counted, so a run that just fits is kept whole.
long long record_stride(long long steps, int rows_per_step) {
  const auto ceil_div = [](long long a, long long b) { return (a + b - 1) / b; };
  long long stride = std::max(1LL, ceil_div(steps, max_recorded_steps));
  if (rows_per_step > 0) {
    stride = std::max(stride, ceil_div(steps * rows_per_step, max_recorded_rows));
  }
  // Kept: ceil(steps / stride) steps plus the last; make room for the last.
  while (stride > 1 && (ceil_div(steps, stride) + 1 > max_recorded_steps ||
                        (ceil_div(steps, stride) + 1) * rows_per_step > max_recorded_rows)) {
    ++stride;
  }
  return stride;
}

bool is_recorded(long long step, long long stride, long long last_step) {
  // Steps count from 1, so step 1 is always kept. The stride must be at least 1.
  return (step - 1) % stride == 0 || step == last_step;
}

// With a limit of 250, 251 records give every = 2: at most 126 + 1 frames. An empty list gives no
// frames.
std::vector<StepRecord> animation_frames(const std::vector<StepRecord>& records) {
  const auto count = static_cast<long long>(records.size());
  long long every = 1;
  while ((count + every - 1) / every + (every > 1 ? 1 : 0) > max_animation_frames) {
    ++every;
  }
  std::vector<StepRecord> frames;
  for (long long k = 0; k < count; ++k) {
    if (k % every == 0 || k == count - 1) {
      frames.push_back(records[static_cast<std::size_t>(k)]);
    }
  }
  return frames;
}

StepRecord step_record(const StepView& view) {
  StepRecord record;
  record.step = static_cast<int>(view.step);
  record.time_h = view.time_h;
  record.rows.reserve(static_cast<std::size_t>(std::max(0, view.N - 1)));
  // Rows cover nodes 1 to N - 1. Node N is not recorded, although run_case includes it in the
  // largest difference.
  for (int i = 1; i <= view.N - 1; ++i) {
    record.rows.push_back({node_depth(i), view.T[i], view.Ta[i]});
  }
  return record;
}

bool record_is_finite(const StepRecord& record) {
  // A record without rows, as N = 1 gives, counts as finite.
  return std::all_of(record.rows.begin(), record.rows.end(), [](const ProfileRow& row) {
    return std::isfinite(row.numerical_C) && std::isfinite(row.closed_form_C);
  });
}

std::string run_summary(const LabCase& c, const CaseSetup& s, const RunOutcome& outcome) {
  const RunDifference& d = outcome.difference;
  std::ostringstream out;
  out << "soil: " << outcome.soil_label << " (capacity " << c.capacity
      << " J/(cm³·K), conductivity " << c.conductivity << " J/(cm·h·K))\n"
      << "diffusivity κ: " << s.kappa << " cm²/h; damping depth zd: " << s.zd << " cm\n"
      << "grid: N = " << s.N << " interior nodes, dz = " << c.dz << " cm, column " << c.depth
      << " cm\n"
      << "time step dt: " << s.dt << " h; mesh ratio r = κ·dt/dz²: " << s.mesh_ratio << '\n'
      << "scheme: θ = " << c.theta << ", "
      << (c.boundary == BoundaryTreatment::textbook ? "textbook" : "soiltemp")
      << " boundary treatment\n"
      << "steps: " << d.steps << ", to t = " << outcome.final_time_h << " h\n";
  out << "largest |numerical - closed form| over every interior node: ";
  if (std::isfinite(d.max_abs_C)) {
    out << d.max_abs_C << " °C at " << d.depth_cm << " cm, t = " << d.time_h << " h\n";
  } else {
    out << d.max_abs_C << ": the numbers overflowed, the scheme blew up\n";
  }
  const double limit = stable_mesh_ratio_limit(c.theta);
  out << "stable in theory: ";
  // The limit formula applies below one half: θ = 0 gives r <= 0.5 and θ = 0.25 gives r <= 1. At
  // one half its divisor would be 0.
  if (c.theta >= 0.5) {
    out << "yes: θ >= 0.5 is stable for every r\n";
  } else {
    out << (stable_in_theory(c.theta, s.mesh_ratio) ? "yes: " : "no: ") << "θ = " << c.theta
        << " needs r <= 1/(2·(1 - 2θ)) = " << limit << ", and r = " << s.mesh_ratio << '\n';
  }
  // Step 0 stands for no overflow, since steps count from 1.
  if (outcome.overflow_step > 0) {
    out << "recording stopped at step " << outcome.overflow_step
        << " (t = " << outcome.overflow_time_h
        << " h), the first with a value that is not finite: history.csv and the report end "
           "before it\n";
  }
  out << "history.csv: ";
  if (outcome.stride == 1) {
    out << "every step, ";
  } else {
    out << "one step in " << outcome.stride << " and the last (" << d.steps
        << " steps are more than the " << max_recorded_steps << " steps or " << max_recorded_rows
        << " rows it keeps), ";
  }
  out << outcome.recorded_steps << " steps, " << outcome.recorded_rows << " rows\n";
  return out.str();
}
