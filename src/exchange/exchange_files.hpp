// The three files through which the simulation and a plotting program take
// turns, all in the current working directory.
#pragma once

#include <string>

#include "model/standard_case.hpp"

inline constexpr const char* flag_file = "Ready.flg";  // created by the plotter: "step now"
inline constexpr const char* temperature_file = "Soil Temperature.csv";  // profiles after a step
inline constexpr const char* message_file = "Plotwatch.msg";             // model time of a step

// Rows in the temperature file: interior nodes 1 … N-1, depths 1, 3, …, 27 cm.
inline constexpr int profile_rows = static_cast<int>(standard::depth_cm / standard::dz_cm) - 1;

// Steps of soiltemp's run (128): it ends after the first step whose model
// time is no longer below the end time.
int full_run_steps();

// Lines "depth, T, Ta" (cm, °C, °C) for the interior nodes 1 … N-1 of a
// grid of that spacing (cm), in the stream's default number format.
std::string format_temperature_csv(const double* T, const double* Ta, int N,
                                   double spacing = standard::dz_cm);

// The model time (h) in the stream's default number format, with no line feed.
std::string format_model_time(double time);

// Creates or truncates path with permission bits 0664 less the umask and
// writes text into it. Returns "" or one line naming the file and the reason
// ("<path>: cannot create|write|close: <reason>").
std::string write_result_file(const char* path, const std::string& text);

// True when path can be opened for reading; the file is closed again at once.
bool flag_is_present(const char* path);

// Deletes the flag. A flag that is already gone is fine; any other failure
// returns one line naming the file and the reason, else "".
std::string delete_flag(const char* path);
