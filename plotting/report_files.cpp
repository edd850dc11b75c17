/*
 * Puts the data and then the script on disk before gnuplot starts, and stops at the first failure,
 * leaving in place what was already written.
 */
#include "report_files.hpp"

#include "exchange_files.hpp"
#include "gnuplot_pipe.hpp"
#include "report.hpp"

std::string write_report_files(const std::string& dir, const std::vector<StepRecord>& steps,
                               bool gif, std::chrono::milliseconds timeout) {
  if (std::string error = write_whole_file(dir + "/history.csv", history_csv(steps), 0666);
      !error.empty()) {
    return error;
  }
  std::string script = report_script(steps, "report.png");
  if (gif) {
    // Appended to the same script, so one gnuplot run draws both images within one timeout.
    script += animation_script(steps, "profile.gif");
  }
  // Kept in the run directory: "gnuplot report.gp" there draws it again.
  if (std::string error = write_whole_file(dir + "/report.gp", script, 0666); !error.empty()) {
    return error;
  }
  if (std::string error = run_gnuplot_script(dir, "report.gp", timeout); !error.empty()) {
    return dir + "/report.gp: " + error;
  }
  return {};
}
