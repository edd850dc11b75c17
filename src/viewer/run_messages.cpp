/*
 * Builds the run's closing and waiting texts, and prints none of them. An Outcome carries an exit
 * status and its error line up to the caller, so these errors have no line feed, while the summary
 * and report lines end with their own. Every message about a step that a started simulation failed
 * to answer ends with what_sim_said, which puts the program's own latest words beside the failure.
 */
#include "viewer/run_messages.hpp"

#include <cstring>
#include <string>

#include "exchange/exchange_files.hpp"
#include "process/stop_signal.hpp"
#include "text/numbers.hpp"

Outcome failure(std::string error) {
  return {1, std::move(error)};
}

Outcome stopped_by_signal() {
  const int signal_number = stop_signal();
  // The name comes without its SIG prefix, and is null for a number that has none. Signal 2 gives
  // status 130 and "stopped by SIGINT".
  const char* name = sigabbrev_np(signal_number);
  return {128 + signal_number,
          "stopped by " + (name != nullptr ? std::string("SIG") + name
                                           : "signal " + std::to_string(signal_number))};
}

std::string no_answer_message(const Simulation& sim, const Unanswered& unanswered) {
  const std::string within = " within " + exact_number(unanswered.timeout_s) + " s";
  const std::string step = std::to_string(unanswered.step);
  // The message file was rewritten but the flag outlived the wait, so the step was computed and
  // only the deletion is missing. Any other answer value gets the plain "did not answer" text.
  if (unanswered.answer == StepAnswer::flag_left) {
    return sim.path + " answered step " + step + " (" + message_file +
           " changed) but did not delete " + flag_file + within + what_sim_said(sim);
  }
  return sim.path + " did not answer step " + step + within + what_sim_said(sim);
}

// With a simulation started by hand there is no captured output to quote, so the text offers a
// likely cause instead.
std::string no_answer_message(const std::string& dir, const Unanswered& unanswered) {
  if (unanswered.answer == StepAnswer::flag_left) {
    return "the simulation in " + dir + " answered (" + message_file +
           " changed) but did not delete " + flag_file + " within " +
           exact_number(unanswered.timeout_s) +
           " s: most likely it may not delete a file this user made there; check the "
           "permissions of " +
           dir + " (in a sticky directory such as /tmp only a file's owner may delete it)";
  }
  return "no answer from a simulation in " + dir + " for " + exact_number(unanswered.timeout_s) +
         " s (is soiltemp running there?)";
}

// Call this once the child has been waited for and its output collected: it reads the stored wait
// status and whatever output has been gathered so far. Standard output supplies the quoted last
// line, standard error the ending.
std::string ended_early_message(const Simulation& sim, int step) {
  std::string message = sim.path + " " + describe_wait_status(sim.process.status) +
                        " before answering step " + std::to_string(step);
  const std::string said = last_line(sim.output);
  if (!said.empty()) {
    message += " (its last output: \"" + said + "\")";
  }
  return message + what_sim_said(sim);
}

std::string what_sim_said(const Simulation& sim) {
  if (sim.said.latest.empty()) {
    return {};
  }
  std::string line = '"' + sim.said.latest + '"';
  // The latest line is held as text only, so its count is found by matching that text. A line said
  // once, or one that was not kept, is quoted without a count.
  for (const auto& said : sim.said.lines) {
    if (said.text == sim.said.latest && said.count > 1) {
      line += " (" + std::to_string(said.count) + " times)";
    }
  }
  return "; " + simulation_name(sim) + " said: " + line;
}

std::string said_summary(const Simulation& sim) {
  std::string text;
  for (const auto& line : sim.said.lines) {
    text += simulation_name(sim) + " said: " + said_line_text(line) + '\n';
  }
  // Lines beyond those kept are reported as a number, so the summary doesn't pass for complete.
  if (sim.said.lines_not_kept > 0) {
    text += simulation_name(sim) + " said " + std::to_string(sim.said.lines_not_kept) +
            " more lines, not kept\n";
  }
  return text;
}

std::string waiting_text(const std::string& dir, double timeout_s) {
  return "waiting for soiltemp in " + dir + " to answer " + flag_file + " (timeout " +
         exact_number(timeout_s) + " s)...";
}

std::string report_files_line(const std::string& dir, bool gif) {
  std::string line =
      "report: " + dir + "/report.png, " + dir + "/history.csv, " + dir + "/report.gp";
  if (gif) {
    line += ", " + dir + "/profile.gif";
  }
  return line + "\n";
}
