/*
 * Routes progress to the live chart or to standard error, as the live flag decides. open_screen
 * sets that flag and close_screen clears it, after which show_said prints lines instead of drawing
 * them.
 */
#include "viewer/screen.hpp"

#include <unistd.h>

#include <iostream>

#include "exchange/exchange_files.hpp"

std::string open_screen(Screen& screen, bool wanted) {
  screen.live = wanted && ::isatty(STDOUT_FILENO) != 0;
  return screen.live ? start_live_view(screen.view) : std::string();
}

void show_said(Screen& screen, const ChildMessages& said, const StepRecord* latest) {
  if (screen.live) {
    // Before the first step there is no frame to redraw, so new lines wait for it.
    if (said.lines_seen != screen.view.said_drawn && latest != nullptr) {
      // Gone when gnuplot has stopped: the next step's frame says so.
      draw_live_frame(screen.view, *latest, full_run_steps(), said);
    }
    return;
  }
  // The index persists between calls: with 2 lines passed on and 5 kept, only the last three are
  // printed.
  for (; screen.said_passed_on < said.lines.size(); ++screen.said_passed_on) {
    std::cerr << said.lines[screen.said_passed_on].text << '\n';
  }
  std::cerr << std::flush;
}

bool show_step(Screen& screen, const StepRecord& step, const ChildMessages& said) {
  return !screen.live || draw_live_frame(screen.view, step, full_run_steps(), said);
}

void show_waiting(Screen& screen, const std::string& text) {
  if (screen.live) {
    show_live_notice(screen.view, text);
  } else {
    std::cerr << "soilview: " << text << std::endl;
  }
}

void close_screen(Screen& screen, const ChildMessages& said) {
  end_live_view(screen.view);
  if (screen.live) {
    screen.live = false;
    // Only a chart run skips ahead; without a chart, lines not yet printed must still come out.
    screen.said_passed_on = said.lines.size();
  }
}
