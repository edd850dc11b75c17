/*
 * Describes the command line once, for CLI11, and uses that description both to render the help
 * and to parse the arguments. Each option is bound to a field of the caller's Options, so parsing
 * writes straight into it and the object must live as long as the app that refers to it. Help and
 * version requests come back as flags in the same object, a refusal as the returned text.
 */
#include "viewer/options.hpp"

#include <CLI/CLI.hpp>

#include "command_line/checks.hpp"
#include "command_line/command_line.hpp"

namespace {

// The two ways to run soilview, first in the help text.
constexpr const char* usage_lines =
    "Usage: soilview [--dir PATH] [--sim PATH] [OPTIONS]\n"
    "       soilview --attach DIR [OPTIONS]\n";

// CLI11's help, with soilview's two usage lines first instead of CLI11's one.
class UsageFirst : public CLI::Formatter {
 public:
  // Assembles the help from CLI11's own parts but leaves out its usage, positionals and
  // subcommands: one of those added later would not show until it is called for here.
  std::string make_help(const CLI::App* app, std::string /*name*/,
                        CLI::AppFormatMode mode) const override {
    return std::string(usage_lines) + "\n" + make_description(app) + make_groups(app, mode) + "\n" +
           make_footer(app);
  }
};

// soilview's command line, filling options.
void describe_options(CLI::App& app, Options& options) {
  app.name("soilview");
  app.description(
      "Watches the daily temperature wave move down into the soil: plays the plotting\n"
      "side of soiltemp's flag protocol, draws every step and writes a report.\n"
      "\n"
      "By default soilview starts soiltemp (found beside soilview) in a fresh run\n"
      "directory runs/<date-time>/ and, after the last step, writes report.png and\n"
      "history.csv there. With --attach it plays the protocol for a soiltemp that was\n"
      "started by hand in DIR, e.g. in another terminal.");
  app.footer(
      "The live chart needs a terminal; gnuplot (Debian: gnuplot-nox) draws everything.\n"
      "Exit status: 0 when the run and the report are complete, 1 on an error (one\n"
      "line on standard error), 2 for a bad command line, 128 + N when signal N\n"
      "stopped it.");
  // Must come before the label below, which is stored in the formatter currently installed and
  // would be lost with the old one.
  app.formatter(std::make_shared<UsageFirst>());
  app.get_formatter()->label("OPTIONS", "OPTIONS");
  app.set_help_flag("-h,--help", "show this text");
  add_version_flag(app);

  auto* dir = app.add_option("--dir", options.dir, "run directory (created; must be new or empty)")
                  ->type_name("PATH")
                  ->check(not_empty("a path"));
  auto* sim = app.add_option("--sim", options.sim, "the simulation program to start")
                  ->type_name("PATH")
                  ->check(not_empty("a path"));
  // CLI11 applies an exclusion in both directions, so --attach with --dir or --sim is refused
  // whichever comes first.
  app.add_option("--attach", options.attach, "take turns with a soiltemp already running in DIR")
      ->type_name("DIR")
      ->check(not_empty("a path"))
      ->excludes(dir)
      ->excludes(sim);
  app.add_option("--fps", options.fps,
                 "steps per second (default 13 with the live chart,\n"
                 "about 10 s for the three days; without it, as\n"
                 "fast as the simulation answers)")
      ->type_name("STEPS_PER_SECOND")
      ->check(number_above_zero());
  app.add_flag("--no-live", options.no_live, "draw nothing while running (for scripts and CI)");
  app.add_flag("--gif", options.gif, "also write profile.gif, the profile over the run");
  // Waits are counted in whole milliseconds: less would be no wait at all.
  app.add_option("--timeout", options.timeout_s,
                 "give up when a step is not answered within SECONDS\n(default 30)")
      ->type_name("SECONDS")
      ->check(number_from_to(0.001, 86400));
}

}  // namespace

std::string usage_text() {
  CLI::App app;
  // Only gives the options something to bind to; nothing is parsed into it.
  Options options;
  describe_options(app, options);
  return app.help();
}

std::string parse_options(int argc, const char* const* argv, Options& options) {
  CLI::App app;
  describe_options(app, options);
  const CommandLine line = parse_command_line(app, argc, argv);
  options.help = line.outcome == CommandLine::Outcome::help;
  options.version = line.outcome == CommandLine::Outcome::version;
  // Empty for help and version too, so the caller has to look at those two flags before starting a
  // run. After a refusal, options may already hold some of the values given.
  return line.outcome == CommandLine::Outcome::refused ? line.text : std::string();
}
