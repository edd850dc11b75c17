// End-to-end: the real soilview against the real soiltemp (launch and attach
// mode) and against a fake simulation that writes malformed files. Every
// test runs in a fresh temporary directory and bounds every wait.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "exchange/exchange_files.hpp"
#include "process/child_process.hpp"
#include "soiltemp/globals.hpp"
#include "support/default_run.hpp"
#include "support/model_state.hpp"
#include "support/process_helpers.hpp"
#include "viewer/exchange_parse.hpp"
#include "viewer/session.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The paths of the three programs come from macros that the build has to define.
const std::string soilview = SOILVIEW_PROGRAM;
const std::string soiltemp = SOILTEMP_PROGRAM;
const std::string fake_soiltemp = FAKE_SOILTEMP_PROGRAM;

// The steps of a full run, each as the simulation formats its two files,
// computed here from the model library alone.
struct ExpectedStep {
  std::string csv;
  std::string time;
};

std::vector<ExpectedStep> expected_run() {
  // Lives to the end of the function, so its destructor runs after the model has finished with its
  // globals.
  const ModelStateGuard guard;
  std::vector<ExpectedStep> steps;
  run_default_case([&](const DefaultStep& s) {
    // The time is a global of the model that moves on with the run, so its text has to be made
    // inside the callback, together with the profile of the same step.
    steps.push_back({format_temperature_csv(s.T.data(), s.Ta.data(), s.N), format_model_time(t)});
  });
  return steps;
}

double as_double(const std::string& text) {
  // Text that does not start with a number makes std::stod throw, which fails the test; anything
  // after the number is ignored.
  return std::stod(text);
}

// Width and height from a PNG's header chunk, or {0, 0} when it is no PNG.
std::pair<unsigned, unsigned> png_size(const std::string& bytes) {
  // The signature fills bytes 0 to 7, the chunk's length 8 to 11, its name 12 to 15, the width 16
  // to 19 and the height 20 to 23. With fewer than 24 bytes the reads below would run past the
  // end.
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    return {0, 0};
  }
  // The most significant byte comes first: 00 00 05 DC is 5 x 256 + 220 = 1500. Without the cast a
  // byte such as DC could be sign-extended and spoil the bits above it.
  auto be32 = [&](std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
  };
  return {be32(16), be32(20)};
}

int count_lines(const std::string& text, const std::string& prefix) {
  int count = 0;
  for (const auto& line : split(text, '\n')) {
    // A search back from position 0 can match only at the start of the line, so the prefix further
    // along does not count.
    count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  }
  return count;
}

// Checks history.csv against an independent recomputation of the run:
// every step, every depth, the same numbers as the simulation's files held.
void expect_history_matches_model(const fs::path& history) {
  const auto lines = split(read_file(history), '\n');
  const auto expected = expected_run();
  // A failed assertion in here leaves this helper only; the test that called it goes on.
  ASSERT_EQ(expected.size(), 128u);
  // One header and 14 rows for each step, 1 + 128 x 14 = 1793 lines. Stopping on any other count
  // keeps the indexing below within the list.
  ASSERT_EQ(lines.size(), 1 + expected.size() * profile_rows);
  EXPECT_EQ(lines[0], "step,time_h,depth_cm,numerical_C,closed_form_C");
  for (std::size_t k = 0; k < expected.size(); ++k) {
    std::vector<ProfileRow> rows;
    // The expected values go through the same text form and parser as the viewer's, so both sides
    // have been rounded alike and can be compared for equality. A history that dropped digits of
    // its own would fail.
    ASSERT_FALSE(parse_temperature_csv(expected[k].csv, rows));
    double time = 0;
    ASSERT_FALSE(parse_model_time(expected[k].time, time));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto fields = split(lines[1 + k * profile_rows + i], ',');
      ASSERT_EQ(fields.size(), 5u) << "history row " << 1 + k * profile_rows + i;
      EXPECT_EQ(std::stoi(fields[0]), static_cast<int>(k + 1));
      EXPECT_EQ(as_double(fields[1]), time) << "step " << k + 1;
      EXPECT_EQ(as_double(fields[2]), rows[i].depth_cm) << "step " << k + 1;
      EXPECT_EQ(as_double(fields[3]), rows[i].numerical_C) << "step " << k + 1 << " row " << i;
      EXPECT_EQ(as_double(fields[4]), rows[i].closed_form_C) << "step " << k + 1 << " row " << i;
    }
  }
}

TEST(FullRunSteps, CountsTheStepsOfTheSimulationsLoop) {
  // Ties the viewer's figure for a full run to the model's loop: a change to the number of steps
  // made in one place only shows up here.
  EXPECT_EQ(full_run_steps(), static_cast<int>(expected_run().size()));
}

TEST(Launch, RunsTheSimulationToTheEndAndWritesTheReport) {
  const TempDir tmp;
  const auto result = run_program({soilview, "--no-live", "--gif", "--dir", "run"}, tmp.path);
  ASSERT_TRUE(result.finished) << result.out << result.err;
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // The line feed is part of the match, so a larger number that merely begins with 128 would not
  // pass.
  EXPECT_NE(result.out.find("steps: 128\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("final model time: 72.5333 h"), std::string::npos) << result.out;
  // The figures after this text depend on the machine, so the match ends before them.
  EXPECT_NE(result.out.find("turnaround (flag created to flag gone): median "), std::string::npos);
  EXPECT_NE(result.out.find("soiltemp exited with status 0\n"), std::string::npos) << result.out;

  const fs::path run = tmp.path / "run";
  expect_history_matches_model(run / "history.csv");

  // The last step's rows are the temperature file the simulation left behind.
  std::vector<ProfileRow> left_behind;
  ASSERT_FALSE(parse_temperature_csv(read_file(run / temperature_file), left_behind));
  const auto history = split(read_file(run / "history.csv"), '\n');
  // The history ends with the deepest row of the last step, so its last line pairs with the last
  // row of the file left behind; field 3 is the numerical temperature.
  const auto last_row = split(history.back(), ',');
  EXPECT_EQ(as_double(last_row[3]), left_behind.back().numerical_C);
  // The last request was answered too, so no flag remains.
  EXPECT_FALSE(fs::exists(run / flag_file));

  const std::string png = read_file(run / "report.png");
  // The size is read from the picture's header and says nothing of what was drawn, hence the floor
  // on the byte count that follows.
  EXPECT_EQ(png_size(png), std::make_pair(1500u, 1100u));
  EXPECT_GT(png.size(), 50'000u) << "a report this small has lost its charts";
  const std::string gif = read_file(run / "profile.gif");
  EXPECT_EQ(gif.substr(0, 6), "GIF89a");
}

TEST(Launch, MakesAFreshDatedRunDirectoryAndRefusesAUsedOne) {
  const TempDir tmp;
  // Without --dir the run goes into a new directory under runs, in the directory the viewer was
  // started in.
  const auto first = run_program({soilview, "--no-live"}, tmp.path);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  std::vector<fs::path> runs;
  for (const auto& entry : fs::directory_iterator(tmp.path / "runs")) {
    runs.push_back(entry.path());
  }
  // Also guards runs[0] below, which would not exist if the list were empty.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(fs::exists(runs[0] / "report.png"));
  // YYYY-MM-DD_HH-MM-SS
  EXPECT_EQ(runs[0].filename().string().size(), 19u) << runs[0];

  // The directory still holds the first run's files, so it is neither new nor empty, and the
  // viewer must stop with an error and not write over them.
  const auto reused = run_program({soilview, "--no-live", "--dir", runs[0].string()}, tmp.path);
  EXPECT_EQ(reused.exit_code, 1);
  EXPECT_NE(reused.err.find("must be new or empty"), std::string::npos) << reused.err;
}

TEST(Launch, RefusesASimulationItCannotStartBeforeMakingARun) {
  struct SimCase {
    const char* sim;
    const char* error;  // after "soilview: cannot start <sim>: "
  };
  // The first three names hold a slash and are used as paths; the last has none and is looked up
  // on PATH, hence its different wording. A file without execute permission and a directory fail
  // alike.
  const SimCase cases[] = {
      {"./no-such-program", "No such file or directory"},
      {"./plain-file", "Permission denied"},
      {"./a-directory", "Permission denied"},
      {"no-such-program-on-path", "not found on PATH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sim);
    // A new directory for each case, so that a runs directory made by one case cannot be blamed on
    // the next.
    const TempDir tmp;
    write_file(tmp.path / "plain-file", "not a program\n");
    fs::create_directory(tmp.path / "a-directory");
    const auto result = run_program({soilview, "--no-live", "--sim", c.sim}, tmp.path);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("cannot start "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(tmp.path / "runs")) << "an empty run directory was left behind";
  }
}

TEST(Launch, KillingTheViewerEndsItsSimulation) {
  const TempDir tmp;
  // Paced, so that it is still running when it is killed.
  const auto viewer =
      start_program({soilview, "--no-live", "--fps", "20", "--dir", "run"}, tmp.path);
  // Stays at -1 until a child of the viewer has been seen.
  pid_t sim = -1;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // The message file shows that the simulation has written a result, so the kill lands in the
  // middle of a run and not during its start.
  while (sim < 0 || !fs::exists(tmp.path / "run" / message_file)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "soilview never started soiltemp";
    std::this_thread::sleep_for(5ms);
    const auto children = children_of(viewer.pid);
    if (!children.empty()) {
      sim = children.front();
    }
  }
  std::error_code error;
  // The link names the program the child is executing, which proves that it is soiltemp and not
  // some helper. With the error code, an unreadable link gives an empty path and a plain mismatch,
  // not an exception.
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(sim) + "/exe", error),
            fs::canonical(soiltemp));
  ::kill(viewer.pid, SIGKILL);
  // SIGKILL cannot be caught, so the viewer had no chance to stop its child; the simulation's end
  // has to come by other means, such as the kernel's parent-death signal.
  const auto result = finish_program(viewer, 20s);
  ASSERT_EQ(result.signal, SIGKILL);
  // Bounded: it must be gone within a second (a zombie has ended too).
  const auto gone_by = std::chrono::steady_clock::now() + 1s;
  while (process_is_running(sim) && std::chrono::steady_clock::now() < gone_by) {
    std::this_thread::sleep_for(5ms);
  }
  // The state is noted before the clean-up, so a survivor is killed and the test still fails for
  // it.
  const bool left_running = process_is_running(sim);
  if (left_running) {
    ::kill(sim, SIGKILL);
  }
  EXPECT_FALSE(left_running) << "soiltemp " << sim << " outlived its viewer";
}

TEST(Attach, TakesTurnsWithASimulationStartedByHand) {
  const TempDir tmp;
  ChildProcess sim;
  // The simulation is no child of the viewer here; the two meet only through the files in this
  // directory.
  ASSERT_EQ(start_child({soiltemp}, tmp.path.string(), ChildOutput::captured, sim), 0);
  const auto result = run_program({soilview, "--attach", tmp.path.string(), "--no-live"}, tmp.path);
  std::string sim_output;
  // Closing the input gives the simulation its end of input in place of a key. The output is read
  // to its end before the wait, and the wait is skipped if that reading does not finish in time.
  // The lambda is called on the spot, so both results end up in one constant.
  const bool sim_ended_by_key = [&] {
    close_child_stdin(sim);
    return read_child_output_to_end(sim, sim_output, 10s) && wait_for_child(sim, 10s);
  }();
  stop_child(sim);

  // The assertions come after the simulation has been stopped, because a failed one returns at
  // once and would leave it running.
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("steps: 128\n"), std::string::npos) << result.out;
  expect_history_matches_model(tmp.path / "history.csv");
  EXPECT_EQ(png_size(read_file(tmp.path / "report.png")), std::make_pair(1500u, 1100u));
  // The simulation saw all 128 requests, and the viewer left it waiting for its key.
  EXPECT_EQ(count_lines(sim_output, "t = "), 128);
  EXPECT_NE(sim_output.find("Press any key to exit."), std::string::npos);
  EXPECT_TRUE(sim_ended_by_key);
  // The exit status has a meaning only for a process that exited by itself, so that is tested
  // first.
  EXPECT_TRUE(WIFEXITED(sim.status) && WEXITSTATUS(sim.status) == 0);
}

TEST(Attach, GivesUpClearlyWhenNobodyAnswers) {
  const TempDir tmp;
  // The directory has no simulation in it, so the timeout is certain to pass; 0.3 s instead of the
  // default 30 s keeps the wait short.
  const auto result = run_program(
      {soilview, "--attach", tmp.path.string(), "--no-live", "--timeout", "0.3"}, tmp.path);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("soilview: waiting for soiltemp in " + tmp.path.string() +
                            " to answer Ready.flg (timeout 0.3 s)...\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("no answer from a simulation in " + tmp.path.string() + " for 0.3 s"),
            std::string::npos)
      << result.err;
  // The unanswered request is taken back.
  EXPECT_FALSE(fs::exists(tmp.path / flag_file));
}

TEST(Attach, AStopSignalTakesBackTheUnansweredRequest) {
  const TempDir tmp;
  const auto viewer =
      start_program({soilview, "--attach", tmp.path.string(), "--no-live"}, tmp.path);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // The flag's appearance shows that a request is open, which is the state the signal has to meet.
  // Sent earlier, it would leave nothing to take back.
  while (!fs::exists(tmp.path / flag_file)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "soilview never asked for a step";
    std::this_thread::sleep_for(5ms);
  }
  ::kill(viewer.pid, SIGTERM);
  const auto result = finish_program(viewer, 20s);
  ASSERT_TRUE(result.finished);
  // The viewer is seen to die of the signal itself, not to exit with a number, although it first
  // printed its message and removed the flag.
  EXPECT_EQ(result.signal, SIGTERM);
  // The whole of standard error is compared, so a third line would fail the test.
  EXPECT_EQ(result.err, "soilview: waiting for soiltemp in " + tmp.path.string() +
                            " to answer Ready.flg (timeout 30 s)...\n"
                            "soilview: stopped by SIGTERM\n");
  EXPECT_FALSE(fs::exists(tmp.path / flag_file));
}

TEST(Attach, TellsAnAnswerWhoseFlagStayedFromNoAnswer) {
  const TempDir tmp;
  const fs::path script = tmp.path / "script";
  fs::create_directory(script);
  // As a soiltemp that may not delete the viewer's flag: it writes every
  // step's files and races on, since the flag is still there.
  write_file(script / "1.keepflag", "fake: Ready.flg: cannot delete: Permission denied\n");
  const FakeProcessGuard guard(script / "pid", fake_soiltemp);
  const auto fake =
      start_program({fake_soiltemp}, tmp.path, {"FAKE_SCRIPT_DIR=" + script.string()});
  const auto result = run_program(
      {soilview, "--attach", tmp.path.string(), "--no-live", "--timeout", "2"}, tmp.path);
  // The fake does not need the viewer in order to end: with the flag left in place it runs through
  // its 72 steps and then reads to the end of its input.
  const auto fake_result = finish_program(fake, 20s);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("soilview: the simulation in " + tmp.path.string() +
                            " answered (Plotwatch.msg changed) but did not delete Ready.flg "
                            "within 2 s: "),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("check the permissions of " + tmp.path.string()), std::string::npos)
      << result.err;
  // The two failures must not be mixed up: here the message file changed, so the advice is about
  // permissions and not about a missing simulation.
  EXPECT_EQ(result.err.find("no answer"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(tmp.path / flag_file));
  EXPECT_TRUE(fake_result.finished);
}

// ---- A simulation that misbehaves -----------------------------------------

struct Misbehaviour {
  const char* name;
  std::vector<std::pair<std::string, std::string>> script;  // file in the script dir, content
  std::string error;  // the expected error line, after "soilview: <run>/"
};

std::string csv_with(int line, const std::string& text) {
  std::string csv;
  for (int i = 1; i <= 14; ++i) {
    csv += (i == line ? text : std::to_string(2 * i - 1) + ", 20, 20") + "\n";
  }
  return csv;
}

TEST(FakeSimulation, EveryMalformedExchangeGivesOneClearLineAndNoChildLeft) {
  // The number in a script file's name is the step it acts on, and other steps get valid files
  // with the step number as the time. So for 3.msg the previous time is 2 h: 1.5 goes backwards
  // and 2 stands still.
  const Misbehaviour cases[] = {
      {"missing temperature file",
       {{"1.nocsv", ""}},
       "Soil Temperature.csv: cannot open: No such file or directory"},
      {"too few lines",
       {{"1.csv", "1, 20, 20\n3, 20, 20\n"}},
       "Soil Temperature.csv: expected 14 lines, found 2"},
      {"too few columns",
       {{"2.csv", csv_with(3, "5, 20")}},
       "Soil Temperature.csv:3: expected 3 fields, found 2"},
      {"not a number",
       {{"1.csv", csv_with(9, "17, warm, 20")}},
       "Soil Temperature.csv:9: numerical temperature: \"warm\" is not a number"},
      {"not finite",
       {{"1.csv", csv_with(2, "3, 20, inf")}},
       "Soil Temperature.csv:2: closed-form temperature: \"inf\" is not a finite number"},
      {"depth out of order",
       {{"1.csv", csv_with(5, "2, 20, 20")}},
       "Soil Temperature.csv:5: depth \"2\" cm is out of order: depths must increase down the "
       "file"},
      {"over-long line",
       {{"1.csv", csv_with(1, "1, 20, 20" + std::string(400, '0'))}},
       "Soil Temperature.csv:1: line longer than 256 bytes"},
      {"over-long file",
       {{"1.csv", std::string(20000, '\n')}},
       "Soil Temperature.csv: longer than 8192 bytes"},
      {"empty message", {{"1.msg", ""}}, "Plotwatch.msg: file is empty"},
      {"message not a time",
       {{"1.msg", "soon"}},
       "Plotwatch.msg:1: model time: \"soon\" is not a number"},
      {"time goes backwards",
       {{"3.msg", "1.5"}},
       "Plotwatch.msg:1: model time 1.5 h goes backwards (previous step: 2 h)"},
      {"time far beyond any run",
       {{"1.msg", "1e300"}},
       "Plotwatch.msg:1: model time 1e+300 h is outside 0 to 1000000 h"},
      {"time before the start",
       {{"1.msg", "-5"}},
       "Plotwatch.msg:1: model time -5 h is outside 0 to 1000000 h"},
      {"time stands still",
       {{"3.msg", "2"}},
       "Plotwatch.msg:1: model time 2 h does not advance (previous step: 2 h)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir tmp;
    const fs::path script = tmp.path / "script";
    fs::create_directory(script);
    for (const auto& [file, content] : c.script) {
      write_file(script / file, content);
    }
    const FakeProcessGuard fake(script / "pid", fake_soiltemp);
    // The last argument bounds the whole run, so a viewer that hangs on a bad file fails its case
    // and does not block the tests.
    const auto result = run_program({soilview, "--no-live", "--dir", "run", "--sim", fake_soiltemp},
                                    tmp.path, {"FAKE_SCRIPT_DIR=" + script.string()}, 30s);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exit_code, 1);
    // Equality, not a search: one line, with the path as the user gave it in --dir, and nothing
    // else on standard error.
    EXPECT_EQ(result.err, "soilview: run/" + c.error + "\n");
    // The simulation was ended and reaped, not left waiting for a flag.
    EXPECT_TRUE(fake.gone()) << "pid file: " << read_file(script / "pid");
    // A run that failed leaves no picture that could be taken for a report.
    EXPECT_FALSE(fs::exists(tmp.path / "run" / "report.png"));
  }
}

TEST(FakeSimulation, ASimulationThatDiesIsReportedWithItsStatus) {
  const TempDir tmp;
  const fs::path script = tmp.path / "script";
  fs::create_directory(script);
  // The fake answers steps 1 to 3 and then, at the request for step 4, exits with the number in
  // this file. Its last output is therefore "t = 3".
  write_file(script / "4.exit", "3");
  const FakeProcessGuard fake(script / "pid", fake_soiltemp);
  const auto result = run_program({soilview, "--no-live", "--dir", "run", "--sim", fake_soiltemp},
                                  tmp.path, {"FAKE_SCRIPT_DIR=" + script.string()}, 30s);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find(fake_soiltemp + " exited with status 3 before answering step 4"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("its last output: \"t = 3\""), std::string::npos) << result.err;
  EXPECT_TRUE(fake.gone());
}

TEST(FakeSimulation, ItsStandardErrorIsShownOnceCountedAndQuotedWhenItFails) {
  const std::string complaint = "fake: Ready.flg: cannot delete: Permission denied";
  {
    SCOPED_TRACE("a run that ends well");
    const TempDir tmp;
    const fs::path script = tmp.path / "script";
    fs::create_directory(script);
    // Steps 3 and 5 say the same and step 4 something else, so the repeat is not next to its first
    // appearance and still has to be counted with it.
    write_file(script / "3.err", "fake: odd\n");
    write_file(script / "4.err", "fake: other\n");
    write_file(script / "5.err", "fake: odd\n");
    const FakeProcessGuard fake(script / "pid", fake_soiltemp);
    const auto result = run_program({soilview, "--no-live", "--dir", "run", "--sim", fake_soiltemp},
                                    tmp.path, {"FAKE_SCRIPT_DIR=" + script.string()});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // Each distinct line once, as it came; the summary counts the repeats.
    EXPECT_EQ(result.err, "fake: odd\nfake: other\n");
    EXPECT_NE(result.out.find("fake_soiltemp said: fake: odd (2 times)\n"
                              "fake_soiltemp said: fake: other\n"),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(fake.gone());
  }
  {
    SCOPED_TRACE("a simulation that cannot delete the flag");
    const TempDir tmp;
    const fs::path script = tmp.path / "script";
    fs::create_directory(script);
    // From step 1 on the fake leaves the flag alone and writes this line at each step, which makes
    // 72 copies by the time it stops.
    write_file(script / "1.keepflag", complaint + "\n");
    const FakeProcessGuard fake(script / "pid", fake_soiltemp);
    const auto result = run_program(
        {soilview, "--no-live", "--dir", "run", "--sim", fake_soiltemp, "--timeout", "2"}, tmp.path,
        {"FAKE_SCRIPT_DIR=" + script.string()});
    EXPECT_EQ(result.exit_code, 1);
    // It raced through all 72 steps, complaining at each: shown once, then
    // quoted with its count in the reason for giving up.
    EXPECT_EQ(result.err, complaint + "\nsoilview: " + fake_soiltemp +
                              " answered step 1 (Plotwatch.msg changed) but did not delete "
                              "Ready.flg within 2 s; fake_soiltemp said: \"" +
                              complaint + "\" (72 times)\n");
    EXPECT_TRUE(fake.gone());
  }
}

TEST(FakeSimulation, ItsExitIsToldUnderTheNameOfTheProgramStarted) {
  const TempDir tmp;
  const fs::path script = tmp.path / "script";
  fs::create_directory(script);
  // A name with nothing of soiltemp in it.
  const fs::path sim = tmp.path / "ground-sim";
  // The copy keeps the file's permissions, so it can be run like the original.
  fs::copy_file(fake_soiltemp, sim);
  // The guard gets the path of the copy, since that is the program whose process id is written to
  // the pid file.
  const FakeProcessGuard fake(script / "pid", sim);
  const auto result = run_program({soilview, "--no-live", "--dir", "run", "--sim", "./ground-sim"},
                                  tmp.path, {"FAKE_SCRIPT_DIR=" + script.string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(count_lines(result.out, "ground-sim exited with status 0"), 1) << result.out;
  // The real name must not appear anywhere in the output, which a message with a fixed name would
  // break.
  EXPECT_EQ(result.out.find("soiltemp"), std::string::npos) << result.out;
  EXPECT_TRUE(fake.gone());
}

// The files named by the line "report: A, B, …" of out.
std::set<std::string> listed_files(const std::string& out) {
  std::set<std::string> files;
  for (const auto& line : split(out, '\n')) {
    if (line.rfind("report: ", 0) == 0) {
      // The prefix "report: " is 8 characters long, so this keeps the bare list.
      std::string list = line.substr(8);
      // Each pass takes the name before the first comma and cuts it off with the comma and blank.
      // For "A, B, C" the loop stores A and B, and C, with no comma after it, is added below.
      for (std::size_t comma; (comma = list.find(", ")) != std::string::npos;) {
        files.insert(list.substr(0, comma));
        list.erase(0, comma + 2);
      }
      files.insert(list);
    }
  }
  return files;
}

TEST(FakeSimulation, TheLastLinesNameEveryFileOfTheReport) {
  for (const bool gif : {false, true}) {
    SCOPED_TRACE(gif ? "with --gif" : "without --gif");
    const TempDir tmp;
    const fs::path script = tmp.path / "script";
    fs::create_directory(script);
    const FakeProcessGuard fake(script / "pid", fake_soiltemp);
    std::vector<std::string> args = {soilview, "--no-live", "--dir", "run", "--sim", fake_soiltemp};
    if (gif) {
      args.push_back("--gif");
    }
    const auto result = run_program(args, tmp.path, {"FAKE_SCRIPT_DIR=" + script.string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // Everything in the run directory but the simulation's own two files.
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(tmp.path / "run")) {
      const std::string name = entry.path().filename().string();
      if (name != temperature_file && name != message_file) {
        written.insert("run/" + name);
      }
    }
    // Without the count, two sets that lack the same file would still compare equal below. The GIF
    // is the fourth file.
    EXPECT_EQ(written.size(), gif ? 4u : 3u);
    EXPECT_EQ(listed_files(result.out), written) << result.out;
    EXPECT_TRUE(fake.gone());
  }
}

TEST(FakeSimulation, AStopSignalEndsViewerAndSimulation) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    const TempDir tmp;
    const fs::path script = tmp.path / "script";
    fs::create_directory(script);
    // The fake answers step 1 and then sits on step 2 for good, so the viewer is sure to be
    // waiting when the signal comes.
    write_file(script / "2.hang", "");
    const FakeProcessGuard fake(script / "pid", fake_soiltemp);
    const auto viewer =
        start_program({soilview, "--no-live", "--dir", "run", "--sim", fake_soiltemp}, tmp.path,
                      {"FAKE_SCRIPT_DIR=" + script.string()});
    // Wait (bounded) until the fake sits on the unanswered second step.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Neither file would do alone: the flag is there while step 1 is still open, and the message
    // file stays in place between steps.
    while (!fs::exists(tmp.path / "run" / flag_file) ||
           !fs::exists(tmp.path / "run" / message_file)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the fake never reached step 2";
      std::this_thread::sleep_for(5ms);
    }
    ::kill(viewer.pid, signal_number);
    const auto result = finish_program(viewer, 20s);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.signal, signal_number) << "exit status " << result.exit_code;
    // sigabbrev_np gives the name without its prefix, TERM or INT, so SIG is put before it.
    EXPECT_EQ(result.err,
              std::string("soilview: stopped by SIG") + sigabbrev_np(signal_number) + "\n");
    EXPECT_TRUE(fake.gone());
  }
}

// Waits (bounded) until a fake has written its pid file.
bool wait_for_pid(const FakeProcessGuard& fake) {
  // Reports a timeout as false and leaves the assertion to the caller, because ASSERT macros work
  // only in functions that return void.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (fake.pid() <= 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(FakeSimulation, AStopSignalDuringTheReportStopsItAndTheRun) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    const TempDir tmp;
    const fs::path script = tmp.path / "script";
    const fs::path bin = tmp.path / "bin";
    fs::create_directories(script);
    fs::create_directories(bin);
    // A gnuplot that never finishes the report.
    write_file(bin / "gnuplot", "#!/bin/sh\necho $$ > gnuplot.pid\nexec sleep 600\n");
    // The file was written as plain text and needs the execute bit before it can be started as a
    // program.
    fs::permissions(bin / "gnuplot", fs::perms::owner_all);
    const FakeProcessGuard fake(script / "pid", fake_soiltemp);
    // The script writes its own process id and then turns into sleep by exec, which keeps the id.
    // The process to look for is therefore /bin/sleep under the id in that file.
    const FakeProcessGuard gnuplot(tmp.path / "run" / "gnuplot.pid", "/bin/sleep");
    const char* path = std::getenv("PATH");
    const auto viewer = start_program(
        {soilview, "--no-live", "--gif", "--dir", "run", "--sim", fake_soiltemp}, tmp.path,
        {"FAKE_SCRIPT_DIR=" + script.string(),
         "PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
    // Once this pid file exists the simulation's steps are over and the report is being made, so
    // the signal cannot arrive in the stepping phase that the test above covers.
    ASSERT_TRUE(wait_for_pid(gnuplot)) << "the report's gnuplot never started";
    ::kill(viewer.pid, signal_number);
    const auto result = finish_program(viewer, 20s);
    ASSERT_TRUE(result.finished) << "soilview kept waiting for gnuplot";
    EXPECT_EQ(result.signal, signal_number) << "exit status " << result.exit_code;
    EXPECT_EQ(result.err,
              std::string("soilview: stopped by SIG") + sigabbrev_np(signal_number) + "\n");
    // The line that closes a finished run must be missing, since this one was stopped. The text
    // also matches "fake_soiltemp exited".
    EXPECT_EQ(result.out.find("soiltemp exited"), std::string::npos) << result.out;
    EXPECT_TRUE(fake.gone());
    // The viewer has two children at this point, and the signal must end the plotting one as well,
    // long before its 600 s are over.
    EXPECT_TRUE(gnuplot.gone());
  }
}

TEST(Options, HelpAndBadOptions) {
  const TempDir tmp;
  const auto help = run_program({soilview, "--help"}, tmp.path);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("soilview --attach DIR"), std::string::npos);
  const auto bad = run_program({soilview, "--fps", "0"}, tmp.path);
  // A bad command line exits with 2, while a run that fails exits with 1, so a caller can tell
  // them apart.
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(split(bad.err, '\n').size(), 1u) << bad.err;
  // The options are checked before any directory is made.
  EXPECT_FALSE(fs::exists(tmp.path / "runs"));

  const auto version = run_program({soilview, "--version"}, tmp.path);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, std::string("soilview ") + SOIL_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  // A repeated flag is refused before anything starts.
  const auto twice = run_program({soilview, "--no-live", "--gif", "--gif"}, tmp.path);
  EXPECT_EQ(twice.exit_code, 2);
  // The complaint goes to standard error alone, so output sent on to another program stays empty.
  EXPECT_EQ(twice.out, "");
  EXPECT_EQ(twice.err, "soilview: --gif: given more than once\n");
  EXPECT_FALSE(fs::exists(tmp.path / "runs"));
}

}  // namespace
