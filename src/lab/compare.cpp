/*
 * Reads finished runs back from their directories, fits a sine wave to each depth's temperatures
 * over the last period, and turns the results into CSV text and a gnuplot script. A run must first
 * be read with read_compared_run, because the fitting and depth functions use its last step
 * without checking that there is one. The waves then travel beside the runs in a second vector,
 * matched by index. Functions that can fail return an error text, empty on success.
 */
#include "lab/compare.hpp"

#include <Eigen/Dense>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "text/numbers.hpp"

namespace {

// A history.csv row: step,time_h,depth_cm,numerical_C,closed_form_C.
std::string add_history_row(const std::string& line, std::vector<StepRecord>& steps) {
  // All five fields are parsed before steps is touched, so a bad line leaves the records as they
  // were. An empty line fails too, with 0 fields found.
  std::vector<double> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) {
    char* end = nullptr;
    fields.push_back(std::strtod(field.c_str(), &end));
    // strtod stops at the first character it cannot use, so the end pointer must have reached the
    // end of the field: "3.5x" is refused. The empty field needs its own test, as there strtod
    // stops at the end at once.
    if (field.empty() || *end != '\0') {
      return "\"" + field + "\" is not a number";
    }
  }
  if (fields.size() != 5) {
    return "expected 5 fields, found " + std::to_string(fields.size());
  }
  // Only the last record is compared, so the rows of one step must stand together in the file; a
  // step number that returns later would start a second record.
  const int step = static_cast<int>(fields[0]);
  if (steps.empty() || steps.back().step != step) {
    steps.push_back({step, fields[1], {}, 0});
  }
  steps.back().rows.push_back({fields[2], fields[3], fields[4]});
  return {};
}

std::string read_history(const std::string& path, std::vector<StepRecord>& steps) {
  std::ifstream in(path);
  if (!in) {
    return path + ": cannot be read (is it a run directory of soillab run or soilview?)";
  }
  std::string line;
  if (!std::getline(in, line) || line != "step,time_h,depth_cm,numerical_C,closed_form_C") {
    return path + ":1: not the header of a run's history.csv";
  }
  for (int number = 2; std::getline(in, line); ++number) {
    if (std::string error = add_history_row(line, steps); !error.empty()) {
      return path + ":" + std::to_string(number) + ": " += error;
    }
  }
  return steps.empty() ? path + ": no steps" : std::string();
}

// The case's name and wave from case.json; soiltemp's case when there is none.
std::string read_case(const std::string& dir, ComparedRun& run) {
  // A missing file is no error: the name stays the directory and omega keeps its default. A file
  // that is there but does not parse to an object is refused.
  std::ifstream in(dir + "/case.json");
  run.name = dir;
  if (!in) {
    return {};
  }
  const auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    return dir + "/case.json: not a case file";
  }
  // The period in hours becomes an angular frequency: 24 h gives about 0.2618 per hour. Without a
  // numeric period the default of 3.14 / 12 stands, which is a period of about 24.012 h.
  if (j.contains("period") && j["period"].is_number()) {
    run.omega = 2 * std::numbers::pi / j["period"].get<double>();
  }
  if (j.contains("derived") && j["derived"].contains("title")) {
    run.name = j["derived"]["title"].get<std::string>();
  }
  return {};
}

// Least squares of mean, trend, sine and cosine over the samples of one
// depth in [from, to].
DepthWave fit_wave(const ComparedRun& run, std::size_t row, double from, double to) {
  const double period = 2 * std::numbers::pi / run.omega;
  std::vector<const StepRecord*> used;
  for (const StepRecord& step : run.steps) {
    if (step.time_h >= from && step.time_h <= to && row < step.rows.size()) {
      used.push_back(&step);
    }
  }
  // One equation per sample and one column per unknown: mean, trend, sine, cosine. The trend
  // column keeps a slow warming or cooling from being taken for part of the wave.
  Eigen::MatrixXd a(used.size(), 4);
  Eigen::VectorXd b(used.size());
  // Time in the trend column is counted from the middle of the window. The trend then averages to
  // zero over it, as sine and cosine do over a full period, so x(0) is the mean; counted from time
  // 0 it would be the trend line's value at the start of the run.
  const double middle = (from + to) / 2;
  for (std::size_t k = 0; k < used.size(); ++k) {
    const double t = used[k]->time_h;
    const auto i = static_cast<Eigen::Index>(k);
    a.row(i) << 1.0, t - middle, std::sin(run.omega * t), std::cos(run.omega * t);
    b(i) = used[k]->rows[row].numerical_C;
  }
  const Eigen::Vector4d x = a.colPivHouseholderQr().solve(b);
  DepthWave wave;
  // There is a first sample for each row index fit_depth_waves asks for, because the indices come
  // from the run's last step and that step lies inside the window.
  wave.depth_cm = used.front()->rows[row].depth_cm;
  wave.mean_C = x(0);
  // The hypotenuse of the two coefficients is A, whatever the phase. For the lag, atan2 gives φ
  // between −π and π, so −φ/ω can be negative; adding a period before fmod brings it into 0 …
  // period. With a 24 h period, φ = −π/4 gives 3 + 24 = 27, hence 3 h, and φ = π/4 gives −3 + 24 =
  // 21 h.
  wave.amplitude_C = std::hypot(x(2), x(3));
  // a·sin(ωt) + b·cos(ωt) = A·sin(ωt + φ): the peak comes −φ/ω after the surface's.
  wave.lag_h = std::fmod(-std::atan2(x(3), x(2)) / run.omega + period, period);
  return wave;
}

}  // namespace

std::string read_compared_run(const std::string& dir, ComparedRun& run) {
  run.dir = dir;
  if (std::string error = read_history(dir + "/history.csv", run.steps); !error.empty()) {
    return error;
  }
  return read_case(dir, run);
}

// The window is the one period that ends at the last step: with a 24 h period, a run ending at 72
// h is fitted from 48 to 72 h. On an error nothing has been added to waves.
std::string fit_depth_waves(const ComparedRun& run, std::vector<DepthWave>& waves) {
  const double period = 2 * std::numbers::pi / run.omega;
  const double to = run.steps.back().time_h;
  const double from = to - period;
  std::size_t samples = 0;
  for (const StepRecord& step : run.steps) {
    samples += step.time_h >= from ? 1 : 0;
  }
  if (from < 0 || samples < 8) {
    return run.dir + "/history.csv: " +
           (from < 0 ? "the run is shorter than one period (" + short_number(period) + " h)"
                     : "its last period holds only " + std::to_string(samples) +
                           " steps; at least 8 are needed");
  }
  // Depths are told apart by row index, so row k has to mean the same depth in each step of the
  // window.
  for (std::size_t row = 0; row < run.steps.back().rows.size(); ++row) {
    waves.push_back(fit_wave(run, row, from, to));
  }
  return {};
}

std::string compare_csv(const std::vector<ComparedRun>& runs,
                        const std::vector<std::vector<DepthWave>>& waves) {
  std::string out = "run,depth_cm,amplitude_C,lag_h,mean_C\n";
  for (std::size_t k = 0; k < runs.size(); ++k) {
    for (const DepthWave& w : waves[k]) {
      // A directory name with a comma or quote is quoted, as CSV readers expect.
      std::string name = runs[k].dir;
      // The name is wrapped in quotes and inner quotes are doubled: a,"b" becomes "a,""b""". Other
      // names are written as they are.
      if (name.find_first_of(",\"\n") != std::string::npos) {
        std::string quoted = "\"";
        for (const char c : name) {
          quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        }
        name = quoted + "\"";
      }
      out += name + "," + exact_number(w.depth_cm) + "," + exact_number(w.amplitude_C) + "," +
             exact_number(w.lag_h) + "," + exact_number(w.mean_C) + "\n";
    }
  }
  return out;
}

bool has_depth(const ComparedRun& run, double depth_cm) {
  return std::fabs(nearest_depth(run, depth_cm) - depth_cm) < 1e-4;
}

// Looks at the last step's rows, of which there must be at least one. The comparison is strict, so
// of two depths equally near the one written first wins: for 5 with rows at 4 and then 6, the
// answer is 4.
double nearest_depth(const ComparedRun& run, double depth_cm) {
  double best = run.steps.back().rows.front().depth_cm;
  for (const ProfileRow& row : run.steps.back().rows) {
    if (std::fabs(row.depth_cm - depth_cm) < std::fabs(best - depth_cm)) {
      best = row.depth_cm;
    }
  }
  return best;
}

// Candidates are the first run's depths, kept only if has_depth finds them in each run. If the
// shared ones are 0, 6, 12 and 18 in that order, target 5 picks 6 and target 15 picks 12, which
// ties with 18 but comes first.
std::vector<double> shared_depths(const std::vector<ComparedRun>& runs) {
  std::vector<double> depths;
  if (runs.empty() || runs.front().steps.back().rows.empty()) {
    return depths;
  }
  for (const double target : {5.0, 15.0}) {
    // A negative value means no depth found yet, so a surface depth of 0 still counts as found.
    double best = -1;
    for (const ProfileRow& row : runs.front().steps.back().rows) {
      const bool everywhere = std::all_of(runs.begin(), runs.end(), [&](const ComparedRun& r) {
        return has_depth(r, row.depth_cm);
      });
      // Without this a single shared depth would be picked for both targets. It is picked once
      // instead, and the fallback at the end takes over.
      const bool taken = std::find(depths.begin(), depths.end(), row.depth_cm) != depths.end();
      if (everywhere && !taken &&
          (best < 0 || std::fabs(row.depth_cm - target) < std::fabs(best - target))) {
        best = row.depth_cm;
      }
    }
    if (best >= 0) {
      depths.push_back(best);
    }
  }
  // Runs on grids that share no depth: each near the same two depths.
  return depths.size() == 2 ? depths : std::vector<double>{5.0, 15.0};
}

namespace {

const char* const run_colours[] = {"#1b9e77", "#d95f02", "#7570b3", "#e7298a",
                                   "#66a61e", "#e6ab02", "#a6761d", "#666666"};

// The ninth run, k = 8, gets the first colour again.
std::string colour_of(std::size_t k) {
  return run_colours[k % std::size(run_colours)];
}

// gnuplot's single quotes take everything but a quote, which doubles.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    out += c == '\'' ? std::string("''") : std::string(1, c);
  }
  return out + "'";
}

// $runK_dJ: time and temperature of run k at depth j.
void write_series_blocks(std::ostringstream& gp, const std::vector<ComparedRun>& runs,
                         const std::vector<double>& depths) {
  for (std::size_t k = 0; k < runs.size(); ++k) {
    for (std::size_t j = 0; j < depths.size(); ++j) {
      gp << "$run" << k << "_d" << j << " << EOD\n";
      const double depth = nearest_depth(runs[k], depths[j]);
      for (const StepRecord& step : runs[k].steps) {
        for (const ProfileRow& row : step.rows) {
          // Exact equality works here because depth was itself taken from this run's rows by
          // nearest_depth. Values that are not finite are left out, so a run that blew up is drawn
          // as far as it has numbers.
          if (row.depth_cm == depth && std::isfinite(row.numerical_C)) {
            gp << exact_number(step.time_h) << ' ' << exact_number(row.numerical_C) << '\n';
          }
        }
      }
      gp << "EOD\n";
    }
  }
}

// Columns are depth, amplitude and lag; the panels pick them by number as 1:2 and 1:3, so their
// order matters.
void write_wave_blocks(std::ostringstream& gp, const std::vector<std::vector<DepthWave>>& waves) {
  for (std::size_t k = 0; k < waves.size(); ++k) {
    gp << "$wave" << k << " << EOD\n";
    for (const DepthWave& w : waves[k]) {
      gp << exact_number(w.depth_cm) << ' ' << exact_number(w.amplitude_C) << ' '
         << exact_number(w.lag_h) << '\n';
    }
    gp << "EOD\n";
  }
}

// "Temperature at 5 cm", or, when some run has no node there, the depth
// each run is shown at.
std::string depth_title(const std::vector<ComparedRun>& runs, double depth) {
  std::string own;
  bool all_there = true;
  for (const ComparedRun& run : runs) {
    const double at = nearest_depth(run, depth);
    // The tolerance is the one has_depth uses, so a depth that shared_depths found in each run
    // gets the plain title.
    all_there = all_there && std::fabs(at - depth) < 1e-4;
    own += (own.empty() ? "" : ", ") + exact_number(at);
  }
  return all_there ? "Temperature at " + exact_number(depth) + " cm"
                   : "Temperature near " + exact_number(depth) + " cm (the runs at " + own + " cm)";
}

// One panel: each run's block of this name and columns, with its colour.
void plot_runs(std::ostringstream& gp, std::size_t count, const std::string& block,
               const std::string& columns, bool titled, const std::vector<ComparedRun>& runs) {
  gp << "plot ";
  for (std::size_t k = 0; k < count; ++k) {
    // Series blocks carry a depth suffix and wave blocks do not: run 1 is $run1_d0 for the first
    // depth and $wave1 for the wave. The names must match those the two block writers print.
    gp << (k == 0 ? "" : ", \\\n     ") << "$"
       << (block == "wave" ? "wave" + std::to_string(k) : "run" + std::to_string(k) + block)
       << " using " << columns << " with linespoints pointsize 0.4 linewidth 1.5 linecolor rgb '"
       << colour_of(k) << "' " << (titled ? "title " + quoted(runs[k].name) : "notitle");
  }
  gp << "\n";
}

}  // namespace

std::string compare_script(const std::vector<ComparedRun>& runs,
                           const std::vector<std::vector<DepthWave>>& waves,
                           const std::vector<double>& depths, const std::string& png_name) {
  std::ostringstream gp;
  gp << "set encoding utf8\nset terminal pngcairo size 1500,1100 font 'DejaVu Sans,10'\n"
     << "set output " << quoted(png_name) << "\n";
  // The data is written into the script itself, ahead of the plot commands that refer to it, so
  // the script needs no other file to draw the picture.
  write_series_blocks(gp, runs, depths);
  write_wave_blocks(gp, waves);
  gp << "set multiplot title 'Runs side by side: temperature at two depths; the daily wave "
        "over each run''s last period' font ',13'\nset grid\n";
  // The runs' key goes under the top row, in a band of its own.
  const char* const places[] = {"0,0.56", "0.5,0.56", "0,0", "0.5,0"};
  for (std::size_t j = 0; j < 2; ++j) {
    if (j >= depths.size()) {
      continue;
    }
    gp << "set origin " << places[j] << "\nset size 0.5,0.41\nset title "
       << quoted(depth_title(runs, depths[j]))
       << "\nset xlabel 'model time (h)'\nset ylabel 'temperature (°C)'\n"
       << (j == 0 ? "set key at screen 0.5,0.555 center top vertical font ',9'\n" : "unset key\n");
    plot_runs(gp, runs.size(), "_d" + std::to_string(j), "1:2", j == 0, runs);
  }
  // Settings last from panel to panel in gnuplot, so the lag panel below inherits this x label and
  // has to switch the logarithmic axis off again, since a lag of 0 has no place on one.
  gp << "unset key\nset origin " << places[2] << "\nset size 0.5,0.45\n"
     << "set title 'Amplitude of the daily wave'\nset xlabel 'depth (cm)'\n"
     << "set ylabel 'amplitude (°C)'\nset logscale y\n";
  plot_runs(gp, runs.size(), "wave", "1:2", false, runs);
  gp << "unset logscale y\nset origin " << places[3] << "\nset size 0.5,0.45\n"
     << "set title 'Lag of the daily peak behind the surface'\n"
     << "set ylabel 'lag (h)'\n";
  plot_runs(gp, runs.size(), "wave", "1:3", false, runs);
  // Setting the output to nothing closes the PNG, so it is complete on disk.
  gp << "unset multiplot\nset output\n";
  return gp.str();
}
