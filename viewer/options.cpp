/*
 * Turns the command line into an Options value and supplies the help text. parse_options goes
 * through the arguments once, splits each into name and value, checks it and stores it, and
 * returns an empty string or a message about the first problem found. Values accepted before an
 * error are already stored by then, so options is only meaningful when the result is empty.
 */
#include "options.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// The whole text has to be one number: "2.5" is accepted, "13fps" and " 13" are not. from_chars
// also reads "inf" and "nan", which the isfinite test turns away. On failure value keeps what it
// held.
bool parse_positive(std::string_view text, double& value) {
  double parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(parsed) ||
      !(parsed > 0)) {
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace

// The defaults and rules quoted here are plain text, so a change to the behaviour has to be
// repeated here by hand.
std::string usage_text() {
  return "Usage: soilview [--dir PATH] [--sim PATH] [OPTIONS]\n"
         "       soilview --attach DIR [OPTIONS]\n"
         "\n"
         "Watches the daily temperature wave move down into the soil: plays the plotting\n"
         "side of soiltemp's flag protocol, draws every step and writes a report.\n"
         "\n"
         "By default soilview starts soiltemp (found beside soilview) in a fresh run\n"
         "directory runs/<date-time>/ and, after the last step, writes report.png and\n"
         "history.csv there. With --attach it plays the protocol for a soiltemp that was\n"
         "started by hand in DIR, e.g. in another terminal.\n"
         "\n"
         "Options:\n"
         "  --dir PATH      run directory (created; must be new or empty)\n"
         "  --sim PATH      the simulation program to start\n"
         "  --attach DIR    take turns with a soiltemp already running in DIR\n"
         "  --fps N         steps per second (default 13 with the live chart: about 10 s;\n"
         "                  without it, as fast as the simulation answers)\n"
         "  --no-live       draw nothing while running (for scripts and CI)\n"
         "  --gif           also write profile.gif, the profile over the run\n"
         "  --timeout S     give up when a step is not answered within S seconds\n"
         "                  (default 30)\n"
         "  --help          show this text\n"
         "\n"
         "The live chart needs a terminal; gnuplot (Debian: gnuplot-nox) draws everything.\n";
}

std::string parse_options(int argc, const char* const* argv, Options& options) {
  // When an option is repeated, the last value wins.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Options with a value take it from the next argument or after '='.
    std::string_view name = arg;
    std::string_view value;
    bool has_value = false;
    // The split is at the first '=', so "--dir=a=b" gives the value "a=b". An argument without the
    // leading "--" is left whole.
    if (const auto equals = arg.find('=');
        arg.starts_with("--") && equals != std::string_view::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      has_value = true;
    }
    // Unknown names count as taking no value, so "--foo=1" is answered with "takes no value" and
    // plain "--foo" with "unknown option".
    const bool takes_value = name == "--dir" || name == "--sim" || name == "--attach" ||
                             name == "--fps" || name == "--timeout";
    if (takes_value && !has_value) {
      if (i + 1 >= argc) {
        return std::string(name) + " needs a value";
      }
      // Moving i on keeps the loop from reading the value as an option. The value is taken
      // whatever it looks like, so "--dir --gif" names a directory "--gif".
      value = argv[++i];
    } else if (!takes_value && has_value) {
      return std::string(name) + " takes no value";
    }

    if (name == "--help" || name == "-h") {
      // Parsing goes on after --help, so a bad argument later on still returns an error.
      options.help = true;
    } else if (name == "--no-live") {
      options.no_live = true;
    } else if (name == "--gif") {
      options.gif = true;
    } else if (name == "--dir") {
      options.dir = value;
    } else if (name == "--sim") {
      options.sim = value;
    } else if (name == "--attach") {
      options.attach = value;
    } else if (name == "--fps") {
      // parse_positive stores the number before the upper limit is tested, so a rejected 20000 is
      // still left in options.fps.
      if (!parse_positive(value, options.fps) || options.fps > 10000) {
        return "--fps needs a number of steps per second above 0 and up to 10000, not \"" +
               std::string(value) + "\"";
      }
    } else if (name == "--timeout") {
      // Waits are counted in whole milliseconds: less would be no wait at all.
      if (!parse_positive(value, options.timeout_s) || options.timeout_s < 0.001 ||
          options.timeout_s > 86400) {
        return "--timeout needs a number of seconds from 0.001 up to 86400, not \"" +
               std::string(value) + "\"";
      }
    } else {
      // Arguments that are not options, such as a bare path, end up here too.
      return "unknown option \"" + std::string(arg) + "\" (try --help)";
    }
    // An empty path stands for "not given" in the check after the loop, so "--attach=" has to be
    // refused here.
    if ((name == "--dir" || name == "--sim" || name == "--attach") && value.empty()) {
      return std::string(name) + " needs a non-empty path";
    }
  }
  // Testing this after the loop makes the order of the options irrelevant.
  if (!options.attach.empty() && (!options.dir.empty() || !options.sim.empty())) {
    return "--attach cannot be combined with --dir or --sim: the simulation is already running";
  }
  return {};
}
