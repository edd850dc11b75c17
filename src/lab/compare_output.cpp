#include "lab/compare_output.hpp"

#include <cmath>
#include <sstream>

#include "model/waves.hpp"
#include "plotting/gnuplot_script.hpp"
#include "plotting/history_file.hpp"
#include "run_case/case_file.hpp"
#include "text/csv_cell.hpp"
#include "text/numbers.hpp"

std::string read_compared_run(const std::string& dir, ComparedRun& run) {
  run.dir = dir;
  run.name = dir;
  if (std::string error = read_history(dir + "/history.csv", run.steps); !error.empty()) {
    return error;
  }
  // soilview's runs have no case.json: they are soiltemp's case.
  std::string error =
      read_case_summary(dir + "/case.json", run.name, run.omega, run.annual_peak_h, run.faces_cm);
  run.surface_omega = run.omega;
  return error;
}

// Writes one line per run and depth. There must be at least as many wave lists as runs, since the
// run's index is used on both.
std::string compare_csv(const std::vector<ComparedRun>& runs,
                        const std::vector<std::vector<DepthWave>>& waves) {
  std::string out = "run,depth_cm,amplitude_C,lag_h,mean_C\n";
  for (std::size_t k = 0; k < runs.size(); ++k) {
    for (const DepthWave& w : waves[k]) {
      out += csv_text(runs[k].dir) + "," + csv_number(w.depth_cm) + "," +
             csv_number(w.amplitude_C) + "," + csv_number(w.lag_h) + "," + csv_number(w.mean_C) +
             "\n";
    }
  }
  return out;
}

namespace {

const char* const run_colours[] = {"#1b9e77", "#d95f02", "#7570b3", "#e7298a",
                                   "#66a61e", "#e6ab02", "#a6761d", "#666666"};

// Colours start over after eight runs; plot_runs varies dashes and points as well, so the ninth
// run still looks different from the first.
std::string colour_of(std::size_t k) {
  return run_colours[k % std::size(run_colours)];
}

// A value for a data block; gnuplot skips a NaN.
std::string value_text(double value) {
  return std::isfinite(value) ? exact_number(value) : "NaN";
}

// $runK_dJ: time and temperature of run k at depth j.
void write_series_blocks(std::ostringstream& gp, const std::vector<ComparedRun>& runs,
                         const std::vector<double>& depths) {
  for (std::size_t k = 0; k < runs.size(); ++k) {
    for (std::size_t j = 0; j < depths.size(); ++j) {
      gp << "$run" << k << "_d" << j << " << EOD\n";
      // The depth asked for is swapped for one the run has, so runs on different grids each get a
      // series. It is looked up once per block, and the rows are then matched by exact equality
      // with it.
      const double depth = nearest_depth(runs[k], depths[j]);
      for (const StepRecord& step : runs[k].steps) {
        for (const ProfileRow& row : step.rows) {
          if (row.depth_cm == depth && std::isfinite(row.numerical_C)) {
            gp << exact_number(step.time_h) << ' ' << exact_number(row.numerical_C) << '\n';
          }
        }
      }
      gp << "EOD\n";
    }
  }
}

void write_wave_blocks(std::ostringstream& gp, const std::vector<std::vector<DepthWave>>& waves) {
  for (std::size_t k = 0; k < waves.size(); ++k) {
    gp << "$wave" << k << " << EOD\n";
    for (const DepthWave& w : waves[k]) {
      gp << exact_number(w.depth_cm) << ' ' << value_text(w.amplitude_C) << ' '
         << value_text(w.lag_h) << ' ' << value_text(w.exact_amplitude_C) << ' '
         << value_text(w.exact_lag_h) << '\n';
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
    // One run without a node within 1e-4 cm is enough to switch the title to the longer form,
    // which lists the depths of all runs in the order they were given.
    all_there = all_there && std::fabs(at - depth) < 1e-4;
    own += (own.empty() ? "" : ", ") + exact_number(at);
  }
  return all_there ? "Temperature at " + exact_number(depth) + " cm"
                   : "Temperature near " + exact_number(depth) + " cm (the runs at " + own + " cm)";
}

// One panel: each run's block of this name and columns, in its colour,
// dashes and points, so that runs that coincide still show; the key names
// each run as it was given.
void plot_runs(std::ostringstream& gp, std::size_t count, const std::string& block,
               const std::string& columns, bool titled, const std::vector<ComparedRun>& runs) {
  gp << "plot ";
  for (std::size_t k = 0; k < count; ++k) {
    gp << (k == 0 ? "" : ", \\\n     ") << "$"
       << "run" << k << block << " using " << columns
       << " with linespoints pointsize 0.6 linewidth 1.5 linecolor rgb '" << colour_of(k)
       << "' dashtype " << k % 5 + 1 << " pointtype " << k % 7 + 4 << ' '
       << (titled ? "title " + gnuplot_string(runs[k].dir) + " noenhanced" : "notitle");
  }
  gp << "\n";
}

// The exact waves (the closed form fitted as the runs are) as thin black
// lines under the runs' points (named in the top row's key), and the faces between each run's soils
// as dashed vertical lines in its colour, named by their depth.
void plot_waves(std::ostringstream& gp, const std::vector<ComparedRun>& runs, int column) {
  gp << "unset arrow\n";
  int mark = 1;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    for (const double face : runs[k].faces_cm) {
      gp << "set arrow " << mark++ << " from first " << exact_number(face) << ", graph 0 to first "
         << exact_number(face) << ", graph 1 nohead dashtype 3 lc rgb '" << colour_of(k) << "'\n";
    }
  }
  gp << "plot ";
  for (std::size_t k = 0; k < runs.size(); ++k) {
    gp << (k == 0 ? "" : ", \\\n     ") << "$wave" << k << " using 1:" << column + 2
       << " with lines linewidth 1 linecolor rgb 'black' "
       << (k == 0 ? "title 'exact (closed form)'" : "notitle") << ", \\\n     $wave" << k
       << " using 1:" << column << " with linespoints pointsize 0.6 linewidth 1.5 linecolor rgb '"
       << colour_of(k) << "' dashtype " << k % 5 + 1 << " pointtype " << k % 7 + 4 << " notitle";
  }
  gp << "\n";
}

// Under the pictures, what case each run is: "a: peat-saturated over …".
void write_caption(std::ostringstream& gp, const std::vector<ComparedRun>& runs) {
  // The key shows only directories, so this is where the picture says which case each one holds.
  // All lines go into a single label, placed in the strip left free below the lower panels.
  std::vector<std::string> lines;
  lines.reserve(runs.size());
  for (const ComparedRun& run : runs) {
    lines.push_back(
        run.dir + ": " +
        (run.name == run.dir ? "soiltemp's case (a soilview run: no case.json)" : run.name));
  }
  gp << "set label 99 " << gnuplot_lines(lines)
     << " at screen 0.01,0.085 left front font ',8' noenhanced\n";
}

// "daily", "yearly" or "24.5 h", for the titles.
std::string wave_name(const std::vector<ComparedRun>& runs) {
  // The first run's period names the wave for all of them, so there must be at least one run;
  // compare_script checks that before calling. The margins allow for rounded frequencies: 24.012 h
  // is still the daily wave, while 8760 h is 6 h away from 8766 and is written out as a number.
  const double period = wave_period(runs.front().omega);
  if (std::fabs(period - 24) < 0.05) return "daily wave";
  if (std::fabs(period - 8766) < 1) return "yearly wave";
  return "wave of period " + short_number(period, 4) + " h";
}

}  // namespace

std::string compare_script(const std::vector<ComparedRun>& runs,
                           const std::vector<std::vector<DepthWave>>& waves,
                           const std::vector<double>& depths, const std::string& png_name) {
  std::ostringstream gp;
  gp << script_start(
      {"Runs side by side", "pngcairo size 1500,1100 font 'DejaVu Sans,10'", png_name});
  write_series_blocks(gp, runs, depths);
  write_wave_blocks(gp, waves);
  const std::string wave = runs.empty() ? "daily wave" : wave_name(runs);
  gp << "set multiplot title "
     << gnuplot_string("Runs side by side: temperature at " +
                       std::string(depths.size() == 1 ? "one depth" : "two depths") + "; the " +
                       wave + " over each run's last period")
     << " font ',13'\nset grid\n";
  write_caption(gp, runs);
  // The runs' key goes under the top row, in a band of its own; one depth
  // takes the whole row.
  const char* const places[] = {"0,0.56", "0.5,0.56", "0,0.1", "0.5,0.1"};
  const char* const width = depths.size() == 1 ? "1" : "0.5";
  for (std::size_t j = 0; j < depths.size() && j < 2; ++j) {
    gp << "set origin " << places[j] << "\nset size " << width << ",0.41\nset title "
       << gnuplot_string(depth_title(runs, depths[j]))
       << "\nset xlabel 'model time (h)'\nset ylabel 'temperature (°C)'\n"
       << (j == 0 ? "set key at screen 0.5,0.555 center top vertical font ',9'\n" : "unset key\n");
    plot_runs(gp, runs.size(), "_d" + std::to_string(j), "1:2", j == 0, runs);
  }
  gp << "unset key\nset origin " << places[2] << "\nset size 0.5,0.35\n"
     << "set title " << gnuplot_string("Amplitude of the " + wave)
     << "\nset xlabel 'depth (cm)'\n"
     // '%h' writes 1e-7 as 1×10^{-7}: gnuplot's own format for a log axis
     // gives every tic as many decimals as the smallest needs (10.0000000).
     << "set ylabel 'amplitude (°C)'\nset logscale y\nset format y '%h'\n"
     << "set key inside top right font ',9'\n";
  plot_waves(gp, runs, 2);
  gp << "unset logscale y\nset format y\nset origin " << places[3] << "\nset size 0.5,0.35\n"
     << "set title " << gnuplot_string("Lag of the " + wave + "'s peak behind the surface") << "\n"
     << "set ylabel 'lag (h)'\nset key inside top left font ',9'\n";
  plot_waves(gp, runs, 3);
  gp << "unset multiplot\nset output\n";
  return gp.str();
}
