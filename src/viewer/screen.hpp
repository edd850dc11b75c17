// Where a run shows itself while it runs: the live chart on a terminal,
// with the simulation's latest lines below it; without the chart those
// lines go to standard error as they come.
#pragma once

#include <cstddef>
#include <string>

#include "model/step_record.hpp"
#include "viewer/child_messages.hpp"
#include "viewer/live_view.hpp"

struct Screen {
  bool live = false;               // the live chart is shown
  LiveView view;                   // the live chart, when shown
  std::size_t said_passed_on = 0;  // lines already copied to standard error
};

// Starts the live chart when wanted and our standard output is a terminal.
// Empty, or what failed.
std::string open_screen(Screen& screen, bool wanted);

// Shows what is new in said: a fresh frame of latest (when there is a step
// to draw) with the lines below the chart, else the new distinct lines on
// standard error, each once (the summary counts the repeats).
void show_said(Screen& screen, const ChildMessages& said, const StepRecord* latest);

// Shows a step just read; false when gnuplot stopped drawing the chart.
bool show_step(Screen& screen, const StepRecord& step, const ChildMessages& said);

// Shows what the run waits for: on the chart's top row (the first frame
// replaces it), else one line on standard error.
void show_waiting(Screen& screen, const std::string& text);

// Ends the live chart and gives the terminal its cursor back, so that what
// follows is printed below it. From here on the simulation's lines go to
// standard error; those said so far are in the summary.
void close_screen(Screen& screen, const ChildMessages& said);
