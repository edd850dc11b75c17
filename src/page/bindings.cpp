// The page's entry points, bound with embind: the option table, a case read
// once from the fragment's pairs by soillab run's own reader and resolved
// once, and a run of it stepped in slices whose kept steps the page draws.
// Structured answers go over as JSON text; profiles as arrays of doubles.
#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <CLI/CLI.hpp>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include "model/accuracy.hpp"
#include "model/grid.hpp"
#include "model/periodic_wave.hpp"
#include "model/soil.hpp"
#include "model/stability.hpp"
#include "model/waves.hpp"
#include "page/page_run.hpp"
#include "run_case/case_reader.hpp"
#include "run_case/run_report.hpp"
#include "studies/stability_map.hpp"
#include "text/numbers.hpp"

namespace {

using json = nlohmann::ordered_json;
using emscripten::val;

// "name=value" lines, as the page decodes its fragment, into pairs.
OptionWords pairs_of(const std::string& text) {
  OptionWords pairs;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const std::size_t eq = line.find('=');
    if (!line.empty()) {
      pairs.emplace_back(line.substr(0, eq), eq == std::string::npos ? "" : line.substr(eq + 1));
    }
    start = end + 1;
  }
  return pairs;
}

std::string option_table() {
  json rows = json::array();
  for (const RunOption& row : run_option_table()) {
    if (!row.in_case) continue;
    rows.push_back({{"name", row.name},
                    {"value_name", row.value_name},
                    {"label", row.label},
                    {"help", row.help},
                    {"default", default_word(row)},
                    {"group", row.group},
                    {"choices", row.choices},
                    {"accepts", row.check ? row.check().get_description() : ""}});
  }
  json soils = json::array();
  for (const Soil& soil : built_in_soils()) {
    soils.push_back(
        {{"name", soil.name}, {"capacity", soil.capacity}, {"conductivity", soil.conductivity}});
  }
  return json{{"options", rows}, {"soils", soils}, {"blown_up_C", blown_up_difference_C}}.dump();
}

// Each soil of the column with its diffusivity, damping depth and the lag a
// centimetre of it adds to the daily wave in a deep soil of it.
json column_part(const SoilCase& c) {
  const LayeredColumn column = case_column(c);
  const double omega = case_surface(c).omega;
  json soils = json::array();
  for (const SoilLayer& layer : column.layers) {
    const double kappa = thermal_diffusivity(layer.conductivity, layer.capacity);
    const double zd = damping_depth(kappa, omega);
    soils.push_back({{"top_cm", layer.top_cm},
                     {"face_cm", layer_face(layer.top_cm, c.dz)},
                     {"name", layer.name},
                     {"kappa", kappa},
                     {"zd", zd},
                     {"lag_per_cm", wave_lag(1.0, zd, omega)}});
  }
  return {{"soils", soils},
          {"bottom_cm", column.bottom_cm},
          {"period_h", 2 * std::numbers::pi / omega}};
}

json setup_part(const SoilCase& c, const CaseSetup& s) {
  return {{"kappa", s.kappa},
          {"N", s.N},
          {"dt", s.dt},
          {"mesh_ratio", s.mesh_ratio},
          {"largest_mesh_ratio", s.largest_mesh_ratio},
          {"zd", s.zd},
          {"steps", s.steps},
          {"stable", stable_in_theory(c.theta, s.largest_mesh_ratio)},
          {"limit", stable_mesh_ratio_limit(c.theta)},
          {"amplification", largest_amplification(c.theta, s.largest_mesh_ratio, s.N)},
          {"verdict", stability_verdict(c, s)}};
}

// A case as the page's link gives it, read and resolved once: what the page
// shows of it, and what a run of it starts from.
class Case {
 public:
  explicit Case(const std::string& text)
      : reader_(read_case_words(pairs_of(text))), resolved_(resolve_run_case(reader_.options())) {}

  bool runnable() const { return reader_.refusals().empty() && resolved_.runnable(); }
  const RunOptions& options() const { return reader_.options(); }
  const ResolvedCase& resolved() const { return resolved_; }
  std::string verdict() const;

 private:
  CaseReader reader_;
  ResolvedCase resolved_;
};

std::string Case::verdict() const {
  json refusals = json::array();
  for (const Refusal& r : reader_.refusals()) {
    refusals.push_back({{"option", r.option}, {"message", r.message}});
  }
  // A value refused leaves the case unread: its whole is not judged.
  const bool read = reader_.refusals().empty();
  json out = {{"refusals", refusals},
              {"problem", read ? resolved_.problem : ""},
              {"problem_options", read ? resolved_.problem_options : std::vector<std::string>{}},
              {"command", reader_.command()}};
  if (runnable()) {
    const SoilCase& c = resolved_.lab_case;
    out["setup"] = setup_part(c, case_setup(c));
    json warnings = json::array();
    for (const AccuracyWarning& w : accuracy_warnings(c)) {
      warnings.push_back({{"text", w.text}, {"brief", w.brief}});
    }
    out["warnings"] = warnings;
    out["column"] = column_part(c);
  }
  return out.dump();
}

// The run the page steps, with what it reads of it.
class Run {
 public:
  // A runnable case (its verdict has neither refusals nor a problem).
  explicit Run(const Case& c) : run_(c.options(), c.resolved()) {}

  bool advance(double max_steps) { return run_.advance(static_cast<long long>(max_steps)); }
  bool done() const { return run_.done(); }
  int stepCount() const { return static_cast<int>(run_.steps().size()); }
  double stepTime(int k) const { return run_.steps()[k].time_h; }
  double stepSurface(int k) const { return run_.steps()[k].surface_C; }

  // The written depths (cm), shallowest first.
  val depths() {
    scratch_.clear();
    if (!run_.steps().empty()) {
      for (const ProfileRow& row : run_.steps().front().rows) scratch_.push_back(row.depth_cm);
    }
    return view();
  }
  // Step k's numerical profile at the written depths, then its exact one.
  val profiles(int k) {
    scratch_.clear();
    const std::vector<ProfileRow>& rows = run_.steps()[k].rows;
    for (const ProfileRow& row : rows) scratch_.push_back(row.numerical_C);
    for (const ProfileRow& row : rows) scratch_.push_back(row.closed_form_C);
    return view();
  }
  // Step k's kept faces: their depths, then the flux through them
  // (W/m², downward positive), numerical then exact.
  val fluxes(int k) {
    scratch_.clear();
    const std::vector<FaceFlux>& faces = run_.steps()[k].faces;
    for (const FaceFlux& f : faces) scratch_.push_back(f.depth_cm);
    for (const FaceFlux& f : faces) scratch_.push_back(f.numerical_W_m2);
    for (const FaceFlux& f : faces) scratch_.push_back(f.closed_form_W_m2);
    return view();
  }
  // Whether the soils hold water; step k's ice content at the written
  // depths (cm³/cm³; nan in a dry run); and every kept step's deepest ice,
  // then every kept step's 0 °C front (cm; nan where none).
  bool holdsWater() const { return run_.stepper().holds_water(); }
  val ice(int k) {
    scratch_.clear();
    for (const ProfileRow& row : run_.steps()[k].rows) scratch_.push_back(row.ice);
    return view();
  }
  val frost() {
    scratch_.clear();
    for (const auto& f : run_.frost()) scratch_.push_back(f.ice_front_cm);
    for (const auto& f : run_.frost()) scratch_.push_back(f.zero_front_cm);
    return view();
  }
  std::string result() const;
  std::string summary() const { return run_.summary(); }
  std::string caseJson() const { return run_.case_json_text(); }
  std::string profilesCsv() const { return run_.profiles_csv_text(); }
  std::string profilesCsvPart(int first, int count) const {
    return run_.profiles_csv_part(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
  }

 private:
  val view() { return val(emscripten::typed_memory_view(scratch_.size(), scratch_.data())); }

  PageRun run_;
  std::vector<double> scratch_;
};

// The exact daily wave from the surface to the bottom, with a point on each
// face between soils, for the lines the fitted waves are drawn against.
json exact_waves(const PageRun& run) {
  const PeriodicState& state = run.stepper().state();
  const double bottom = state.column.bottom_cm;
  std::vector<double> zs;
  for (int k = 0; k <= 200; ++k) zs.push_back(bottom * k / 200.0);
  json rows = json::array();
  for (const double z : zs) {
    const ExactWave w = periodic_wave(state, z);
    rows.push_back({z, w.amplitude_C, w.lag_h, w.mean_C});
  }
  return rows;
}

std::string Run::result() const {
  json waves = json::array();
  for (const DepthWave& w : run_.waves()) {
    waves.push_back({{"depth_cm", exact_number(w.depth_cm)},
                     {"amplitude_C", exact_number(w.amplitude_C)},
                     {"lag_h", exact_number(w.lag_h)},
                     {"mean_C", exact_number(w.mean_C)}});
  }
  json yearly = json::array();
  for (const DepthWave& w : run_.yearly_waves()) {
    yearly.push_back({{"depth_cm", exact_number(w.depth_cm)},
                      {"amplitude_C", exact_number(w.amplitude_C)},
                      {"lag_h", exact_number(w.lag_h)},
                      {"mean_C", exact_number(w.mean_C)},
                      {"exact_amplitude_C", exact_number(w.exact_amplitude_C)},
                      {"exact_lag_h", exact_number(w.exact_lag_h)}});
  }
  const RunDifference& d = run_.outcome().difference;
  // A start away from the periodic state differs from it by the start
  // itself at first: the scheme's own error, and a blow-up, are read from
  // the last day's largest difference then.
  const bool settles = run_.soil_case().start != StartKind::periodic;
  const double scheme_C = settles && std::isfinite(d.max_abs_C) ? d.last_day_max_C : d.max_abs_C;
  return json{{"waves", waves},
              {"wave_error", run_.wave_error()},
              {"exact", exact_waves(run_)},
              {"shows_year", run_.shows_year()},
              {"yearly_waves", yearly},
              {"yearly_error", run_.yearly_error()},
              {"difference",
               {{"max_abs_C", d.max_abs_C},
                {"finite", std::isfinite(d.max_abs_C)},
                {"blown_up", has_blown_up(scheme_C)},
                {"settles", settles},
                {"depth_cm", d.depth_cm},
                {"time_h", d.time_h},
                {"last_day_max_C", d.last_day_max_C},
                {"steps", d.steps}}},
              {"summary", run_.summary()}}
      .dump();
}

}  // namespace

EMSCRIPTEN_BINDINGS(soil_page) {
  emscripten::function("optionTable", &option_table);
  emscripten::class_<Case>("Case").constructor<std::string>().function("verdict", &Case::verdict);
  emscripten::class_<Run>("Run")
      .constructor<const Case&>()
      .function("advance", &Run::advance)
      .function("done", &Run::done)
      .function("stepCount", &Run::stepCount)
      .function("stepTime", &Run::stepTime)
      .function("stepSurface", &Run::stepSurface)
      .function("depths", &Run::depths)
      .function("profiles", &Run::profiles)
      .function("fluxes", &Run::fluxes)
      .function("holdsWater", &Run::holdsWater)
      .function("ice", &Run::ice)
      .function("frost", &Run::frost)
      .function("result", &Run::result)
      .function("summary", &Run::summary)
      .function("caseJson", &Run::caseJson)
      .function("profilesCsv", &Run::profilesCsv)
      .function("profilesCsvPart", &Run::profilesCsvPart);
}
