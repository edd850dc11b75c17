/*
 * Handles the options, input and files of a fit to a measured record. add_fit_options registers
 * the options, whose raw values land in FitOptions; settle_fit_options then resolves them into
 * reading, period and fit requests, and check_input reads the record, cuts the periods and applies
 * the data checks. After the fit, write_fit_files makes the tables and the picture in parallel.
 * The calls must come in that order, since check_input relies on settled options and leaves the
 * suspect marks in the request for the later steps. Bad options are reported by throwing
 * InputError, failed writes by a returned message.
 */
#include "lab/fit_station.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>

#include "command_line/checks.hpp"
#include "field/times.hpp"
#include "files/whole_file.hpp"
#include "fit/fit_picture.hpp"
#include "fit/fit_tables.hpp"
#include "fit/parallel.hpp"
#include "plotting/report_files.hpp"
#include "text/numbers.hpp"

namespace {

// "NAME=DEPTH_CM", the depth a finite number.
std::pair<std::string, double> sensor_option(const std::string& text) {
  // Splits at the last '=', so the name itself may hold one: "a=b=5" is column "a=b" at 5 cm.
  const std::size_t equals = text.rfind('=');
  const auto depth =
      equals == std::string::npos ? std::nullopt : read_finite_number(text.substr(equals + 1));
  // equals == 0 is an empty name, which could match no column or file and is refused here.
  if (equals == std::string::npos || equals == 0 || !depth) {
    throw InputError("--sensor " + text +
                     ": give NAME=DEPTH_CM or FILE=DEPTH_CM, such as T_a=7.5 or site.csv=10");
  }
  return {text.substr(0, equals), *depth};
}

std::vector<double> depths_option(const std::string& text) {
  std::vector<double> depths;
  std::size_t start = 0;
  // "<=" keeps an empty last item in play: for "5," the second round starts at 2, equal to the
  // size, and hands "" to the number reader instead of dropping it. For "5,10" the items start at
  // 0 and 3 would be past the comma; the loop ends once start passes the size.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    const auto value = read_finite_number(text.substr(start, end - start));
    if (!value) {
      throw InputError("--depths " + text +
                       ": give depths in cm separated by commas, such as 5,10,20");
    }
    depths.push_back(*value);
    start = end + 1;
  }
  return depths;
}

// "OFFSET" (the clock of every file that states none, once) or
// "FILE=OFFSET" (one file's clock) into the reading options.
void utc_offset_option(ReadOptions& read, const std::string& text) {
  // The last '=' separates file and offset, so a file name may contain the sign. Without one the
  // whole text is the offset and file stays empty.
  const std::size_t equals = text.rfind('=');
  const std::string file = equals == std::string::npos ? "" : text.substr(0, equals);
  const auto offset =
      parse_utc_offset(equals == std::string::npos ? text : text.substr(equals + 1));
  // equals == 0 must be refused here: "=+02:00" would leave file empty and pass below as the clock
  // for all files.
  if (!offset || equals == 0) {
    throw InputError("--utc-offset " + text +
                     ": give the offset from UTC as +02:00, -06:00 or UTC, or FILE=OFFSET");
  }
  if (file.empty()) {
    if (read.utc_offset_min) throw InputError("--utc-offset " + text + ": given more than once");
    read.utc_offset_min = offset;
  } else {
    // Offsets for single files are collected in the order given; a repeated file is not refused at
    // this point.
    read.file_utc_offsets_min.emplace_back(file, *offset);
  }
}

// --delimiter, --decimal and --utc-offset into the reading options.
void read_form_options(FitOptions& options) {
  // An empty text leaves the reading option unset, so the separator is told from the file. The
  // option's check admits ",", ";" and "tab", so front() is the whole text in the other two cases.
  if (!options.delimiter.empty()) {
    options.read.delimiter = options.delimiter == "tab" ? '\t' : options.delimiter.front();
  }
  if (!options.decimal.empty()) options.read.decimal = options.decimal.front();
  for (const std::string& text : options.utc_offsets) utc_offset_option(options.read, text);
}

// The test period: the same sensors as the fitted one, outside it.
std::optional<FieldPeriod> test_period(const Record& record, const FieldPeriod& main,
                                       const FitOptions& options) {
  // One bound is enough to ask for a test period.
  if (options.test_from.empty() && options.test_to.empty()) return std::nullopt;
  PeriodRequest request{options.test_from, options.test_to, {}, {}, {}};
  // Depths, top and bottom are copied from the fitted period as chosen, defaults included, so the
  // test is driven and scored at the same sensors.
  for (const auto& sensor : main.record.sensors) request.depths.push_back(sensor.depth_cm);
  request.top = main.record.sensors[main.top].depth_cm;
  request.bottom = main.record.sensors[main.bottom].depth_cm;
  // Cut from the whole record, since the fitted period no longer holds samples outside its bounds.
  FieldPeriod test = choose_period(record, request);
  const auto& fitted = main.record.times_h;
  // Compares real sample times, both ends counted, not the bounds typed. With a fitted period of
  // hours 0 to 240, a test from 241 to 300 passes, while one starting at 240 shares a sample and
  // is refused, as is one that encloses the fitted period.
  if (test.record.times_h.front() <= fitted.back() &&
      test.record.times_h.back() >= fitted.front()) {
    throw InputError("--test-from/--test-to: the test period overlaps the fitted period (" +
                     record_time(fitted.front(), record.dated) + " to " +
                     record_time(fitted.back(), record.dated) +
                     "); choose one outside --from/--to");
  }
  return test;
}

// --pair UPPER,LOWER: two neighbouring sensors of the period; the upper one's depth.
std::optional<double> pair_option(const std::string& text, const FieldPeriod& period) {
  // No value means that the picture picks its default pair.
  if (text.empty()) return std::nullopt;
  const std::size_t comma = text.find(',');
  const auto upper = read_finite_number(text.substr(0, comma));
  const auto lower =
      comma == std::string::npos ? std::nullopt : read_finite_number(text.substr(comma + 1));
  const auto& sensors = period.record.sensors;
  // Unreadable numbers skip the loop and reach the error below. Writing k + 1 < size, not k < size
  // - 1, keeps the unsigned arithmetic right for an empty list. With sensors at 5, 10, 20 the text
  // "5,10" returns 5, while "5,20" and "10,5" are refused.
  for (std::size_t k = 0; upper && lower && k + 1 < sensors.size(); ++k) {
    // Depths may come from unit conversion, so they are compared within a tolerance.
    if (std::fabs(sensors[k].depth_cm - *upper) < 1e-9 &&
        std::fabs(sensors[k + 1].depth_cm - *lower) < 1e-9) {
      return *upper;
    }
  }
  std::string depths;
  for (const auto& sensor : sensors) {
    depths += (depths.empty() ? "" : ", ") + short_number(sensor.depth_cm);
  }
  throw InputError("--pair " + text +
                   ": give two neighbouring sensors of the period as UPPER,LOWER in cm (sensors "
                   "at " +
                   depths + " cm)");
}

// The data checks on a period: with drop, the failing values made missing;
// with flag, kept and marked for the fit (suspect).
std::vector<QualityFinding> check_period(FieldPeriod& period, QcMode mode, double frozen_below_C,
                                         std::vector<std::vector<bool>>* suspect) {
  // With the checks off nothing is listed, and suspect stays as it was.
  if (mode == QcMode::off) return {};
  auto findings = check_values(period.record, QualityLimits{}, frozen_below_C);
  if (mode == QcMode::drop) {
    drop_values(period.record, findings);
  } else if (suspect != nullptr && !findings.empty()) {
    // The marks get their full size only when something was found; an empty suspect means no
    // marks, and readers must test for that before indexing. Indices are sensor, then sample, of
    // this period, so the period must not be cut again afterwards.
    suspect->assign(period.record.sensors.size(), std::vector<bool>(period.record.size(), false));
    for (const auto& f : findings) (*suspect)[f.sensor][f.sample] = true;
  }
  return findings;
}

// qc.csv: what the checks found in the fitted and the test period, and the
// frozen readings of the fitted one.
std::string quality_file(const CheckedInput& input, const FitRequest& request) {
  // A copy, because the frozen readings are added for the listing alone and must not count as
  // findings of the checks.
  std::vector<QualityFinding> listed = input.findings;
  for (const auto& f : frozen_readings(input.main.record, request.frozen_below_C)) {
    // A value the checks flagged and kept is listed once, for the check.
    if (request.suspect.empty() || !request.suspect[f.sensor][f.sample]) listed.push_back(f);
  }
  std::string text = quality_header + quality_rows(input.main.record, listed);
  if (input.test) text += quality_rows(input.test->record, input.test_findings);
  return text;
}

// The checks attached here run while the command line is parsed, so later code can rely on them.
// Texts without a check, such as --sensor and --utc-offset, are parsed in settle_fit_options.
void add_record_options(CLI::App& command, FitOptions& o) {
  command
      .add_option("--format", o.read.format, "layout of the files [default: told from each file]")
      ->type_name("NAME")
      ->check(one_of({"wide", "tidy", "toa5", "logger", "uscrn"}, "a layout"));
  command
      .add_option("--sensor", o.sensors,
                  "the column NAME, or the one temperature column of FILE, is a sensor at "
                  "DEPTH_CM (repeatable)")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("NAME=DEPTH_CM");
  command
      .add_option("--delimiter", o.delimiter,
                  "what separates cells [default: told from each file's header]")
      ->type_name("SEP")
      ->check(one_of({",", ";", "tab"}, "a separator"));
  command
      .add_option("--decimal", o.decimal,
                  "the decimal mark [default: a point; where cells are not separated by commas, "
                  "told from the first number holding one]")
      ->type_name("MARK")
      ->check(one_of({".", ","}, "a decimal mark"));
  command
      .add_option("--date-format", o.read.date_format,
                  "how the files write times, strftime-like: '%d/%m/%Y %H:%M' [default: ISO, "
                  "dotted dates day first, slashed dates in the order the file shows]")
      ->type_name("FORMAT")
      ->check(not_empty("a date format"));
  command
      .add_option("--utc-offset", o.utc_offsets,
                  "the clock of files that do not state theirs: +02:00, -06:00 or UTC; "
                  "FILE=OFFSET for one file (repeatable)")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("OFFSET");
  command
      .add_option("--column", o.read.column,
                  "tidy CSV: the temperature column [default: the first after time and depth]")
      ->type_name("NAME");
  command
      .add_option("--time-column", o.read.time_column,
                  "the time column, when not named time, date, ...")
      ->type_name("NAME");
  command
      .add_option("--missing", o.read.missing,
                  "one more text that marks a missing value (repeatable)")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("TEXT");
}

// Start included and end excluded lets two periods share a bound: --to and --test-from with the
// same time have no sample in common.
void add_period_options(CLI::App& command, FitOptions& o) {
  command.add_option("--from", o.period.from, "start of the period, included")->type_name("TIME");
  command.add_option("--to", o.period.to, "end of the period, excluded")->type_name("TIME");
  command.add_option("--depths", o.depths, "the sensors to keep, in cm [default: all]")
      ->type_name("CM,CM,...");
  // No default is shown as a number, because it depends on the record. Whether --top or --bottom
  // was given is asked later with count(), as any depth, 0 included, is a valid value.
  command
      .add_option("--top", o.top,
                  "the sensor that drives the model's top [default: the shallowest]")
      ->type_name("CM")
      ->check(number_from_to(-1e6, 1e6));
  command
      .add_option("--bottom", o.bottom,
                  "the sensor that drives its bottom [default: the deepest within three damping "
                  "depths of the top, where the daily wave is still 5 % of the top's]")
      ->type_name("CM")
      ->check(number_from_to(-1e6, 1e6));
  command.add_option("--test-from", o.test_from, "start of a test period, outside --from/--to")
      ->type_name("TIME");
  command.add_option("--test-to", o.test_to, "end of the test period, excluded")->type_name("TIME");
}

// Options bind straight to fields of the request where no further step is needed.
// capture_default_str takes the default shown in the help from the field's present value, so
// changing the initial value in the struct changes the help too.
void add_method_options(CLI::App& command, FitOptions& o) {
  FitSettings& s = o.request.settings;
  command.add_option("--window", o.window, "windows of the estimates, besides the whole period")
      ->type_name("NAME")
      ->capture_default_str()
      ->check(one_of(names_of(window_names), "a window"));
  // The yearly figure is 365.25 days of 24 hours = 8766 hours.
  command
      .add_option("--period", s.period_h, "period of the wave in hours (8766 for the yearly wave)")
      ->type_name("H")
      ->capture_default_str()
      ->check(number_above_zero());
  command.add_option("--theta", s.theta, "weight of the new time level in the model")
      ->type_name("NUMBER")
      ->capture_default_str()
      ->check(number_from_to(0, 1));
  command.add_option("--spin-up", s.spin_up_h, "hours of each model run not scored")
      ->type_name("H")
      ->capture_default_str()
      ->check(number_from_to(0, 1e6));
  command
      .add_option("--max-gap", o.request.max_gap_h,
                  "a longer gap in the top or bottom series restarts the model")
      ->type_name("H")
      ->capture_default_str()
      ->check(number_above_zero());
  command.add_flag("--advection", s.advection, "fit a downward thermal velocity v as well as κ");
  // Goes to a plain number first; settle_fit_options copies it into the request only if given, so
  // that an absent capacity stays distinct from a number.
  command
      .add_option("--capacity", o.capacity, "volumetric heat capacity (J/(cm³·K)): adds λ = κ·C")
      ->type_name("NUMBER")
      ->check(number_above_zero());
}

// The limits in the help text and in the range of --frozen-below are read from QualityLimits, so
// they follow the limits check_period uses.
void add_evidence_options(CLI::App& command, FitOptions& o) {
  command
      .add_option("--qc", o.qc,
                  "values out of " + short_number(QualityLimits{}.lowest_C) + "…" +
                      short_number(QualityLimits{}.highest_C) +
                      " °C, spikes and stuck readings: drop (as missing), flag (kept, their "
                      "windows flagged) or off; qc.csv lists them")
      ->type_name("MODE")
      ->capture_default_str()
      ->check(one_of(names_of(qc_names), "a data-check mode"));
  command
      .add_option("--frozen-below", o.request.frozen_below_C,
                  "a reading at or below this (°C) is frozen ground: latent heat, not conduction")
      ->type_name("C")
      ->capture_default_str()
      ->check(number_from_to(QualityLimits{}.lowest_C, QualityLimits{}.highest_C));
  // Has no fixed default to show: what applies without it depends on --water, as frozen_options
  // decides.
  command
      .add_option("--frozen", o.frozen,
                  "exclude: the whole-period estimates leave frozen stretches out; keep: they "
                  "keep them (flagged); model: the model runs through them with the latent heat "
                  "of --water [default: exclude, model with --water]")
      ->type_name("MODE")
      ->check(one_of(names_of(frozen_names), "a frozen-ground mode"));
  command
      .add_option("--water", o.water,
                  "the soil's volumetric water content (cm³/cm³), which the model freezes at "
                  "0 °C with its latent heat (needs --capacity)")
      ->type_name("THETA")
      ->check(number_from_to(0, 1));
  command
      .add_option("--pair", o.pair,
                  "the neighbouring sensors whose formulas fit.png draws window by window "
                  "[default: the shallowest pair]")
      ->type_name("UPPER,LOWER");
  command
      .add_option("--picture", o.picture,
                  "the picture's format: png, svg or pdf (vector, for a paper), or all three")
      ->type_name("FORMAT")
      ->capture_default_str()
      ->check(one_of({"png", "svg", "pdf", "all"}, "a picture format"));
  command
      .add_option("--jobs", o.request.settings.jobs,
                  "threads the fit runs on (its windows, trial runs and tables side by side); "
                  "the files are the same for any number [default: every core]")
      ->type_name("N")
      ->check(CLI::Range(1, 4096));
}

// --water and --frozen: water makes the model freeze it, and the frozen
// stretches are then run through (model) unless --frozen says otherwise;
// the latent heat is measured in degrees by --capacity, and the model on
// enthalpy conducts without a thermal velocity.
void frozen_options(FitOptions& options, const CLI::App& command) {
  FitRequest& request = options.request;
  // Asks whether the option was given, not its value: --water 0 with --frozen model passes the
  // test below.
  const bool water = command.count("--water") > 0;
  request.frozen = choice_named(frozen_names, options.frozen).value_or(FrozenMode::exclude);
  // An explicit --frozen wins. --water 0.3 alone gives model; --water 0.3 --frozen keep stays
  // keep; --frozen model without --water is refused.
  if (water && command.count("--frozen") == 0) request.frozen = FrozenMode::model;
  if (request.frozen == FrozenMode::model && !water) {
    throw InputError(
        "--frozen model: give the soil's water content too (--water, such as --water 0.3): the "
        "model freezes that water");
  }
  // Set whatever the frozen mode, so a soil that holds water needs a capacity and excludes
  // advection even with --frozen keep or exclude.
  request.water.content = options.water;
  if (!holds_water(request.water)) return;  // --water 0: a dry soil, conduction alone
  if (!request.capacity) {
    throw InputError(
        "--water: give the soil's heat capacity too (--capacity J/(cm³·K), such as "
        "--capacity 2.5): the latent heat is measured against it");
  }
  if (request.settings.advection) {
    throw InputError(
        "--water: the model that freezes water has no thermal velocity; leave out "
        "--advection");
  }
}

}  // namespace

void add_fit_options(CLI::App& command, FitOptions& options) {
  add_record_options(command, options);
  add_period_options(command, options);
  add_method_options(command, options);
  add_evidence_options(command, options);
}

// Meant to run once per parsed command line: it appends sensors and file clocks to the reading
// options, so a second call would add them twice.
void settle_fit_options(FitOptions& options, const CLI::App& command) {
  for (const auto& sensor : options.sensors) options.read.sensors.push_back(sensor_option(sensor));
  read_form_options(options);
  if (!options.depths.empty()) options.period.depths = depths_option(options.depths);
  if (command.count("--top") > 0) options.period.top = options.top;
  if (command.count("--bottom") > 0) {
    options.period.bottom = options.bottom;
    // Lets later steps tell a bottom the user asked for from one picked by default.
    options.request.bottom_given = true;
  }
  // Must precede frozen_options, which refuses --water when the request has no capacity.
  if (command.count("--capacity") > 0) options.request.capacity = options.capacity;
  options.request.window = choice_named(window_names, options.window).value_or(WindowKind::day);
  frozen_options(options, command);
}

// Reads the files once and cuts both periods from that record. request receives the suspect marks;
// run_fit passes the request inside options itself, so the marks show there too.
CheckedInput check_input(const FitOptions& options, const std::vector<std::string>& files,
                         FitRequest& request) {
  const Record record = read_record(files, options.read);
  CheckedInput input;
  input.main = choose_period(record, options.period);
  input.test = test_period(record, input.main, options);
  // Checked here so that a wrong pair is refused before the long fit, not when the picture is
  // drawn.
  input.pair = pair_option(options.pair, input.main);
  input.qc = choice_named(qc_names, options.qc).value_or(QcMode::drop);
  const double frozen = request.frozen_below_C;
  // Runs after the period is chosen, because its marks count samples from the period's start.
  input.findings = check_period(input.main, input.qc, frozen, &request.suspect);
  // No marks are taken for the test period: with flag its findings are listed and its values kept,
  // with drop they are made missing as in the fitted one.
  if (input.test) input.test_findings = check_period(*input.test, input.qc, frozen, nullptr);
  return input;
}

// The list is never empty, and its first name is the picture that write_fit_files hands to the
// study.
std::vector<std::string> picture_names(const std::string& picture) {
  if (picture == "all") return {"fit.png", "fit.svg", "fit.pdf"};
  return {"fit." + picture};
}

// Must name the same files that write_fit_files produces; a table added there needs its name here
// to enter the run record.
std::vector<std::string> fit_file_names(const std::vector<std::string>& pictures) {
  std::vector<std::string> files = {"estimates.csv", "harmonics.csv", "qc.csv", "rmse.csv",
                                    "series.csv"};
  files.insert(files.end(), pictures.begin(), pictures.end());
  files.insert(files.end(), {"fit.gp", "fit_picture.csv"});
  return files;
}

namespace {

// A table of the run directory and what makes its text.
struct FitTable {
  // Holds a pointer, not a copy, so the name must outlive the table; the string literals used
  // below do.
  const char* name;
  std::function<std::string()> make;
};

// Makes the tables side by side (a year's are megabytes of text) and writes
// them in their order; the first error, or "".
std::string write_tables(const std::string& dir, const std::vector<FitTable>& tables, int jobs) {
  // Sized before the jobs start, so each job fills its own element and no lock is needed.
  std::vector<std::string> texts(tables.size());
  for_each_job(tables.size(), jobs, [&](std::size_t k) { texts[k] = tables[k].make(); });
  for (std::size_t k = 0; k < tables.size(); ++k) {
    // Writing stops at the first failure; tables written before it stay in the directory.
    if (std::string error = write_whole_file(dir + "/" + tables[k].name, texts[k], 0666);
        !error.empty()) {
      return error;
    }
  }
  return {};
}

}  // namespace

std::string write_fit_files(const std::string& dir, const FieldFit& fit, const FitRequest& request,
                            const CheckedInput& input, const std::vector<std::string>& pictures) {
  // What the picture reads comes first, so that gnuplot draws (on a core
  // of its own, the longest of the writing) while the other tables are made.
  const int jobs = request.settings.jobs;
  std::string harmonics;
  std::string picture_text;
  // Each job writes its own string, and both are needed below, so this step has to finish before
  // anything is written.
  side_by_side(
      jobs, [&] { harmonics = harmonics_csv(fit); }, [&] { picture_text = picture_csv(fit); });
  if (std::string error = write_whole_file(dir + "/harmonics.csv", harmonics, 0666);
      !error.empty()) {
    return error;
  }
  const char* const picture_data = "fit_picture.csv";
  const PictureChoice choice{input.pair};
  // picture_text is moved from here and must not be read afterwards.
  const StudyFiles study{
      picture_data, std::move(picture_text), "fit.gp",
      fit_script(fit, request, choice, picture_data, pictures, input.main.record),
      pictures.front()};
  // launch::async forces a thread of its own; the default policy could put the work off until
  // get(). The task refers to dir and study, which stay alive because the future is waited for
  // before they go, even if an exception leaves the function: the destructor of such a future
  // blocks.
  auto picture =
      std::async(std::launch::async, [&dir, &study] { return write_study_files(dir, study); });
  // The table makers capture by reference and run within this call, so their captures stay valid.
  // The order here decides which error is reported first.
  const std::string error = write_tables(dir,
                                         {{"estimates.csv", [&] { return estimates_csv(fit); }},
                                          {"rmse.csv", [&] { return rmse_csv(fit); }},
                                          {"series.csv", [&] { return series_csv(fit); }},
                                          {"qc.csv", [&] { return quality_file(input, request); }}},
                                         jobs);
  // Collected even when a table failed, since gnuplot may still be drawing. If both went wrong,
  // the table's error is the one returned.
  std::string picture_error = picture.get();
  return error.empty() ? picture_error : error;
}
