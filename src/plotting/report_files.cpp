/*
 * Puts a run's data and gnuplot script into its directory and has gnuplot draw the picture from
 * them. write_report_files builds the texts and hands them to write_study_files, which stops at
 * the first failing step and returns its message; an empty string means success.
 */
#include "plotting/report_files.hpp"

#include <filesystem>
#include <system_error>

#include "files/whole_file.hpp"
#include "plotting/gnuplot_pipe.hpp"
#include "plotting/gnuplot_script.hpp"
#include "plotting/history_file.hpp"
#include "plotting/report.hpp"

std::string write_study_files(const std::string& dir, const StudyFiles& files,
                              std::chrono::milliseconds timeout) {
  if (std::string error = write_whole_file(dir + "/" + files.csv_name, files.csv, 0666);
      !error.empty()) {
    return error;
  }
  // Kept beside the data: "gnuplot NAME.gp" in the run directory draws it again.
  if (std::string error = write_whole_file(dir + "/" + files.script_name, files.script, 0666);
      !error.empty()) {
    return error;
  }
  // The script goes by its bare name because gnuplot runs in dir; both files must be on disk by
  // now.
  if (std::string error = run_gnuplot_script(dir, files.script_name, timeout); !error.empty()) {
    // Availability is asked only after a failed run, to choose which reason to report.
    return dir + "/" + files.png_name +
           ": not drawn: " + (gnuplot_is_available() ? error : gnuplot_missing_message());
  }
  // gnuplot may end well having drawn nothing (a terminal that gave up).
  std::error_code error;
  // For a missing picture file_size sets error and returns the largest value, not 0, hence the
  // second test.
  if (std::filesystem::file_size(dir + "/" + files.png_name, error) == 0 || error) {
    return dir + "/" + files.png_name + ": not drawn: gnuplot wrote an empty picture (see " +
           files.script_name + ")";
  }
  return {};
}

std::string write_report_files(const std::string& dir, const std::vector<StepRecord>& steps,
                               bool gif, std::chrono::milliseconds timeout,
                               const ReportOptions& options) {
  std::string script = report_script(steps, "report.png", options);
  if (gif) {
    // Appended to the same script, so one gnuplot run and one timeout cover both pictures.
    script += animation_script(steps, "profile.gif");
  }
  return write_study_files(
      dir, {"history.csv", history_csv(steps), "report.gp", script, "report.png"}, timeout);
}

std::string csv_picture_start(const std::string& what, const std::string& png_name, int width,
                              int height) {
  return script_start({what,
                       "pngcairo size " + std::to_string(width) + "," + std::to_string(height) +
                           " font 'sans,11'",
                       png_name}) +
         "set datafile separator ','\n";
}
