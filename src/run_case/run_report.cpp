#include "run_case/run_report.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <utility>

#include "model/grid.hpp"
#include "model/stability.hpp"
#include "model/waves.hpp"
#include "text/csv_cell.hpp"
#include "text/numbers.hpp"

namespace {

// Two numbers as the summary shows them: six digits, or every digit when six
// would show equal numbers that are not, so that a verdict between them can
// be seen to hold.
std::pair<std::string, std::string> told_apart(double a, double b) {
  // At six digits 0.5 and 0.50000001 would both read 0.5, so both come back in full; numbers that
  // really are equal stay short.
  if (a != b && short_number(a) == short_number(b)) {
    return {exact_number(a), exact_number(b)};
  }
  return {short_number(a), short_number(b)};
}

std::string layer_name(const SoilLayer& layer) {
  const std::string water =
      holds_water(layer.water) ? ", water " + short_number(layer.water.content) : "";
  // The parentheses around the choice matter: the water is appended to a named soil and to one
  // told by its numbers alike.
  return (layer.name.empty() ? "capacity " + short_number(layer.capacity) + ", conductivity " +
                                   short_number(layer.conductivity)
                             : layer.name) +
         water;
}

// A soil's water and how it freezes: "θw 0.3, freezing at 0 °C (all at
// once), latent heat 100.2 J/cm³; frozen: capacity …, conductivity …".
std::string water_text(const Water& w, double capacity, double conductivity) {
  // The frozen values printed are the ones phase_cell arrives at; the note after each tells
  // whether the case gave a value above zero or it was derived from the water and the unfrozen
  // soil.
  const PhaseCell cell = phase_cell(capacity, conductivity, w);
  std::ostringstream out;
  out << "θw " << w.content << ", freezing at " << w.freezing_point_C << " °C ";
  if (w.freezing_range_C > 0) {
    out << "over " << w.freezing_range_C << " °C below it (liquid part falling linearly)";
  } else {
    out << "(all at once)";
  }
  out << ", latent heat " << short_number(cell.latent, 4) << " J/cm³; frozen: capacity "
      << short_number(cell.frozen_capacity, 4) << " J/(cm³·K)"
      << (w.frozen_capacity > 0 ? " (given)" : " (the water as ice)") << ", conductivity "
      << short_number(cell.frozen_conductivity, 4) << " J/(cm·h·K)"
      << (w.frozen_conductivity > 0 ? " (given)" : " (geometric mean with ice)");
  return out.str();
}

// The water of each soil that holds any.
std::string water_lines(const SoilCase& c) {
  std::ostringstream out;
  if (holds_water(c.water)) {
    out << "water: " << water_text(c.water, c.capacity, c.conductivity) << '\n';
  }
  for (const SoilLayer& layer : c.layers) {
    if (holds_water(layer.water)) {
      out << "water of the layer from " << layer.top_cm
          << " cm: " << water_text(layer.water, layer.capacity, layer.conductivity) << '\n';
    }
  }
  return out.str();
}

// What differs from soiltemp's own case besides the soil and the grid: the
// layers with their mesh ratios, the surface, the bottom and the start.
std::string case_lines(const SoilCase& c, const CaseSetup& s) {
  std::ostringstream out;
  for (const SoilLayer& layer : c.layers) {
    const double kappa = thermal_diffusivity(layer.conductivity, layer.capacity);
    // Each layer's ratio uses its own κ with the common dt and dz: κ = 20 cm²/h, dt = 0.01 h and
    // dz = 1 cm give r = 0.2.
    out << "layer from " << layer.top_cm << " cm: " << layer_name(layer) << "; κ " << kappa
        << " cm²/h, r = " << kappa * s.dt / (c.dz * c.dz) << '\n';
  }
  // A default-constructed case is the yardstick, so changing a default mean or swing in SoilCase
  // also changes when the surface line appears. A period above zero brings the line even when mean
  // and swing are the defaults.
  const SoilCase standard;
  if (c.mean_C != standard.mean_C || c.swing_C != standard.swing_C || c.period_h > 0 ||
      c.annual_swing_C != 0) {
    out << "surface: " << c.mean_C << " ± " << c.swing_C << " °C, period "
        << (c.period_h > 0 ? short_number(c.period_h) + " h" : std::string("24 h (ω = 3.14/12)"));
    if (c.annual_swing_C != 0) {
      out << ", yearly ± " << c.annual_swing_C << " °C peaking at the start of day "
          << c.annual_peak_day;
    }
    out << '\n';
  }
  if (c.bottom != BottomKind::given) {
    out << "bottom: "
        << (c.bottom == BottomKind::no_flux
                ? std::string("no heat flow through the bottom face")
                : "held at " + short_number(c.bottom_C) + " °C on the bottom face")
        << '\n';
  }
  if (c.start == StartKind::uniform) {
    out << "start: a uniform " << c.initial_C << " °C; the closed form is the periodic state\n";
  }
  return out.str();
}

// How deep each surface wave reaches in the top soil and how fast it lags:
// its damping depth d, and 1/(d·ω) hours of lag per cm.
std::string wave_lines(const SoilCase& c) {
  const Surface surface = case_surface(c);
  const double kappa = thermal_diffusivity(c.conductivity, c.capacity);
  std::ostringstream out;
  const auto wave = [&](const char* name, double omega) {
    // The wave at depth z lags by z/d radians, which is z/(d·ω) hours, and it is half a period
    // late where z/d = π. With d = 10 cm and ω = 0.2618 per hour the lag is 0.382 h per cm, and
    // 31.4 cm down it comes to 12 h.
    const double d = damping_depth(kappa, omega);
    out << name << " wave in the top soil: damping depth " << short_number(d, 4) << " cm, lag "
        << short_number(1 / (d * omega), 3) << " h per cm; half a period late at "
        << short_number(std::numbers::pi * d, 4) << " cm\n";
  };
  if (c.swing_C > 0) wave("daily", surface.omega);
  if (c.annual_swing_C > 0) wave("yearly", angular_frequency(hours_per_year));
  return out.str();
}

// The soil's numbers in the units of the textbooks' tables, which a
// student would otherwise convert by hand: J/(cm³·K) are MJ/(m³·K); 36
// J/(cm·h·K) are 1 W/(m·K); 36 cm²/h are 1 mm²/s.
std::string si_soil_text(double capacity, double conductivity, double kappa) {
  constexpr double per_w_m_k = 36;
  constexpr double per_mm2_s = 36;
  return short_number(capacity, 4) + " MJ/(m³·K), " + short_number(conductivity / per_w_m_k, 4) +
         " W/(m·K), κ = " + short_number(kappa / per_mm2_s, 4) + " mm²/s";
}

// How deep the surface's frost reached, beside how deep it reaches in the
// periodic state (a start colder or warmer than it may reach further).
// A scheme whose numbers swing past what the soil can reach (unstable, or
// blown up) crosses 0 °C by its own oscillation, which is no frost.
std::string frost_line(const SoilCase& c, const CaseSetup& s, const RunOutcome& outcome) {
  const FrostReach& frost = outcome.frost;
  const double coldest_surface = c.mean_C - c.swing_C - c.annual_swing_C;
  const bool oscillates = !std::isfinite(outcome.difference.max_abs_C) ||
                          (c.theta < 0.5 && !stable_in_theory(c.theta, s.largest_mesh_ratio));
  if (coldest_surface > 0 && std::isnan(frost.depth_cm)) {
    if (!frost.soil_froze) return "";
    return oscillates ? "0 °C: the surface stays above it; the unstable scheme's own "
                        "oscillation went below it, which is no frost\n"
                      : "0 °C: the surface stays above it; the soil below reached it, from its "
                        "start or its bottom\n";
  }
  const double exact = outcome.periodic_frost_cm;
  const std::string closed_form =
      std::isnan(exact)
          ? std::string("; the periodic state stays above it")
          : "; the periodic state reaches it down to " + short_number(exact, 4) + " cm";
  if (std::isnan(frost.depth_cm)) {
    return "0 °C: the surface's wave crosses it, but not within the run" + closed_form + "\n";
  }
  return "0 °C: reached down to " + short_number(frost.depth_cm, 4) +
         " cm (t = " + short_number(frost.time_h) + " h)" + closed_form + "\n";
}

// How long ice lay at a few round depths down to the deepest front: the
// node nearest each.
std::string frozen_days_line(const FrozenOutcome& f, const CaseSetup& s, double dz) {
  std::ostringstream out;
  out << "frozen days (ice in the node):";
  int last = 0;
  for (const double depth : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000}) {
    // Node i lies at (i - 0.5)·dz, so its number is depth/dz + 0.5, rounded and kept within 1 to
    // N. With dz = 5 cm, the depths 1 and 2 give 0.7 and 0.9, both node 1 at 2.5 cm, while 5 gives
    // 1.5, rounded up to node 2 at 7.5 cm.
    const int i = std::clamp(static_cast<int>(std::lround(depth / dz + 0.5)), 1, s.N);
    // Several round depths can fall on one node in a coarse grid or below the column, and last
    // keeps such a node from being printed twice. It also stays 0 until something is printed,
    // which picks the first separator and the word none.
    if (i == last || f.frozen_h[static_cast<std::size_t>(i)] <= 0) continue;
    out << (last == 0 ? " " : ", ") << short_number(f.frozen_h[static_cast<std::size_t>(i)] / 24, 4)
        << " at " << short_number(node_depth(i, dz), 4) << " cm";
    last = i;
  }
  out << (last == 0 ? " none" : "") << "; ice somewhere in the column for "
      << short_number(f.ice_h / 24, 4) << " days\n";
  return out.str();
}

// The run's energy: what the faces passed against the change of sensible
// and latent heat, and what the steps leave unaccounted.
std::string energy_line(const EnergyBalance& e) {
  // The error is set against the largest single term, since the net change can be close to zero
  // when the flows cancel. With 120 J/cm² in, 20 out, 70 sensible and 30 latent, an error of 0.012
  // is a relative 0.0001.
  const double scale = std::max({std::fabs(e.top_J_cm2), std::fabs(e.bottom_J_cm2),
                                 std::fabs(e.sensible_J_cm2), std::fabs(e.latent_J_cm2)});
  std::ostringstream out;
  out << "energy balance: " << short_number(e.top_J_cm2, 6) << " J/cm² in through the surface, "
      << short_number(e.bottom_J_cm2, 6)
      << " J/cm² out through the bottom; change of sensible heat "
      << short_number(e.sensible_J_cm2, 6) << " J/cm², of latent heat "
      << short_number(e.latent_J_cm2, 6) << " J/cm²; unaccounted " << short_number(e.error(), 3)
      << " J/cm² (relative " << short_number(e.error() / scale, 3) << ")\nsolve: at most "
      << e.most_iterations << " Newton iterations a step; "
      << (e.unconverged_steps == 0
              ? std::string("every step converged")
              : std::to_string(e.unconverged_steps) + " steps stopped above the tolerance")
      << '\n';
  return out.str();
}

// A wet run's frozen ground; a dry run that froze is told that its frost
// depth is conduction's alone.
std::string frozen_lines(const SoilCase& c, const CaseSetup& s, const RunOutcome& outcome) {
  // An absent frozen outcome marks a dry run; the advice to add water appears only if the soil
  // reached 0 °C, whether from the surface or from its start or bottom.
  if (!outcome.frozen) {
    const bool froze = std::isfinite(outcome.frost.depth_cm) || outcome.frost.soil_froze;
    return froze ? "latent heat left out: the soil holds no water, so its frost depth is "
                   "conduction's alone and too deep for a moist soil; add --water θ (e.g. "
                   "--water 0.3, a layer's as 10:clay-saturated:water=0.3) to freeze its water\n"
                 : "";
  }
  const FrozenOutcome& f = *outcome.frozen;
  std::ostringstream out;
  // NaN means that the column held no ice before the first step. The added advice is for the
  // periodic start only, as a uniform start was already chosen by its temperature.
  if (!std::isnan(f.start_front_cm)) {
    out << "ice at the start: down to " << short_number(f.start_front_cm, 4)
        << " cm, the start's temperatures frozen with their latent heat, which the ground keeps "
           "long"
        << (c.start == StartKind::periodic
                ? "; conduction's periodic state is no start for frozen ground: --initial C "
                  "(the surface's mean) starts it unfrozen"
                : "")
        << '\n';
  }
  out << "frost depth with latent heat: ";
  if (std::isnan(f.deepest_cm)) {
    out << "no ice formed\n";
  } else {
    out << "ice down to " << short_number(f.deepest_cm, 4)
        << " cm (t = " << short_number(f.deepest_h)
        << " h); conduction alone, the periodic state without latent heat, "
        << (std::isnan(outcome.periodic_frost_cm)
                ? std::string("stays above 0 °C")
                : "reaches 0 °C down to " + short_number(outcome.periodic_frost_cm, 4) + " cm")
        << '\n'
        << frozen_days_line(f, s, c.dz);
  }
  // The energy line is added for a wet run even when no ice formed, while the frozen days are told
  // only beside a front.
  return out.str() + energy_line(f.energy);
}

// The order in time theory expects, and how to get the second at θ = 1/2.
std::string time_order_text(const SoilCase& c) {
  if (expected_time_order(c.theta, c.boundary) == 2) {
    return ": second order in time (Crank–Nicolson)";
  }
  // Comparing with == is exact here, because 0.5 has an exact binary form; a θ merely near it does
  // not get the hint, since the textbook boundary would not make it second order.
  return c.theta == 0.5 ? ": first order in time; --boundary textbook makes θ = 0.5 second order "
                          "(Crank–Nicolson)"
                        : ": first order in time";
}

// Each face between two soils: the flux the same on both sides, the
// gradient not.
std::string interface_lines(const SoilCase& c, const RunOutcome& outcome) {
  const std::vector<SoilLayer> soils = case_column(c).layers;
  const auto name = [&](std::size_t j) {
    // Index 0 is the top soil, which carries the label of the whole run; the deeper ones are named
    // from their own layer.
    return j == 0 ? outcome.soil_label : layer_name(soils[j]);
  };
  std::ostringstream out;
  for (const InterfaceSwing& face : outcome.interfaces) {
    out << "layer face at " << short_number(face.depth_cm) << " cm (" << name(face.upper)
        << " above, " << name(face.lower) << " below), over "
        << (outcome.interfaces_from_h <= 0 ? "the run"
            : c.period_h > 0               ? "the last period"
                                           : "the last daily period")
        << ":\n  heat flux through the face ± " << short_number(face.face_W_m2, 4)
        << " W/m² (closed form ± " << short_number(face.closed_form_W_m2, 4) << " W/m²)\n";
    // The flux above stands for all four one-sided values: when it is NaN none of them is printed,
    // and the loop goes on to the next face.
    if (std::isnan(face.flux_above_W_m2)) {
      out << "  a soil has fewer than three nodes beside it: too few to see each side alone\n";
      continue;
    }
    out << "  from each soil's own nodes: heat flux ± " << short_number(face.flux_above_W_m2, 4)
        << " W/m² above, ± " << short_number(face.flux_below_W_m2, 4) << " W/m² below; gradient ± "
        << short_number(face.gradient_above_C_cm, 3) << " °C/cm above, ± "
        << short_number(face.gradient_below_C_cm, 3) << " °C/cm below\n";
  }
  return out.str();
}

// When the start was forgotten, beside the slowest mode's estimate.
std::string settling_line(const Settling& settling, const CaseSetup& s, double final_time_h) {
  std::ostringstream out;
  const std::string within = "within " + short_number(settling.tolerance_C) + " °C";
  out << "settling: ";
  // NaN for the settled time means that the tolerance was not met by the end, so the remnant left
  // is told instead of a time.
  if (std::isnan(settling.settled_h)) {
    out << "not " << within
        << " of its periodic state by the end: " << short_number(settling.final_remnant_C, 3)
        << " °C left at t = " << short_number(final_time_h) << " h";
  } else {
    out << within << " of its periodic state from t = " << short_number(settling.settled_h)
        << " h on";
  }
  out << " (against the same grid and step started from it)\n";
  const SlowestMode& mode = settling.mode;
  // The line ends here for a layered column, before the time constant and amplitude, which assume
  // one κ over the whole length.
  if (std::isnan(mode.estimate_h)) {
    out << "slowest mode: not estimated: the modes of a layered column are not single sines\n";
    return out.str();
  }
  // A closed bottom lets the slowest mode be a quarter wave over L instead of a half, which makes
  // it decay four times slower. With L = 100 cm and κ = 20 cm²/h, L²/(π²·κ) is about 50.7 h, and
  // with the factor 4 about 203 h.
  out << "slowest mode: τ = " << (mode.closed_bottom ? "4·" : "")
      << "L²/(π²·κ) = " << short_number(mode.time_constant_h, 4)
      << " h over L = " << short_number(mode.length_cm, 4) << " cm; the start puts "
      << short_number(mode.amplitude_C, 3) << " °C in it, within "
      << short_number(settling.tolerance_C) << " °C after " << short_number(mode.estimate_h, 4)
      << " h";
  // A longer run helps only where the estimate lies beyond this one's end.
  if (std::isnan(settling.settled_h) && mode.estimate_h > s.tend) {
    // The estimate gets a fifth more and is rounded up to whole days: 90 h becomes 108 h, or 4.5
    // days, and the advice is 5.
    out << ": --days " << std::ceil(mode.estimate_h * 1.2 / 24) << " runs past it";
  }
  out << '\n';
  return out.str();
}

}  // namespace

int record_node_stride(int N) {
  // One step is allotted half the limit because the first and the last step are both kept, however
  // large the step stride grows.
  const long long per_step = max_recorded_rows / 2;
  const long long rows = std::max(N, 0);
  // The division rounds up: if per_step were 100, N = 250 would give (250 + 99) / 100 = 3. The
  // floor of 1 covers an empty grid, so that callers can divide by the stride.
  return static_cast<int>(std::max(1LL, (rows + per_step - 1) / per_step));
}

int recorded_rows_per_step(int N, int node_stride) {
  // Counts nodes 1, 1 + node_stride, … and adds the deepest when the stride misses it. With a
  // stride of 3, N = 10 gives 1, 4, 7, 10, four rows, and N = 11 adds node 11 as a fifth.
  // step_record walks the nodes the same way and reserves by this count.
  return N < 1 ? 0 : (N - 1) / node_stride + 1 + ((N - 1) % node_stride != 0 ? 1 : 0);
}

namespace {

// Steps 1, 1 + stride, … and the last when it is not among them.
long long kept_steps(long long steps, long long stride) {
  return (steps - 1) / stride + 1 + ((steps - 1) % stride != 0 ? 1 : 0);
}

// Whether node i is one of nodes 1, 1 + m, … and N.
bool on_node_stride(int i, int N, int node_stride) {
  return (i - 1) % node_stride == 0 || i == N;
}

// Steps a period's eighth holds at most: a daily wave drawn by eight
// samples a day shows its swing and its lag, while one sample in 27 h
// draws a wave of days that is not there.
long long wave_stride(double dt, double period_h) {
  constexpr double samples_per_period = 8;
  const double steps = std::floor(period_h / samples_per_period / dt * (1 + 1e-12));
  return steps >= 1 && steps < 1e15 ? static_cast<long long>(steps) : 1;
}

// Nodes a profile needs at least to show its shape between the depth nodes.
constexpr int min_profile_nodes = 24;

}  // namespace

long long record_stride(long long steps, int rows_per_step) {
  if (rows_per_step <= 0) {
    return 1;
  }
  long long stride =
      std::max(1LL, (steps * rows_per_step + max_recorded_rows - 1) / max_recorded_rows);
  while (stride < steps && kept_steps(steps, stride) * rows_per_step > max_recorded_rows) {
    ++stride;
  }
  return stride;
}

bool is_recorded(long long step, long long stride, long long last_step) {
  // Steps are numbered from 1, so subtracting 1 makes the first one kept under every stride.
  // kept_rows counts by the same rule, and the two must change together.
  return (step - 1) % stride == 0 || step == last_step;
}

std::vector<int> nodes_nearest(const std::vector<double>& depths_cm, double dz, int N) {
  std::vector<int> nodes;
  for (const double depth : depths_cm) {
    // Node i lies at (i − 0.5)·dz: the nearest, the shallower on a tie.
    const double i = std::ceil(depth / dz);
    const int node = std::isfinite(i) ? static_cast<int>(std::clamp(i, 1.0, double(N))) : 1;
    if (N >= 1 && std::find(nodes.begin(), nodes.end(), node) == nodes.end()) {
      nodes.push_back(node);
    }
  }
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

int recorded_rows_per_step(int N, const RecordPlan& plan) {
  int rows = recorded_rows_per_step(N, plan.node_stride);
  for (const int node : plan.depth_nodes) {
    rows += on_node_stride(node, N, plan.node_stride) ? 0 : 1;
  }
  return rows;
}

RecordPlan record_plan(long long steps, int N, double dt, double period_h,
                       const std::vector<int>& depth_nodes) {
  RecordPlan every_node;
  every_node.node_stride = record_node_stride(N);
  every_node.stride = record_stride(steps, recorded_rows_per_step(N, every_node.node_stride));
  const long long longest = wave_stride(dt, period_h);
  if (every_node.stride <= longest) {
    return every_node;
  }
  RecordPlan thinned{longest, 1, depth_nodes, false};
  const long long rows_per_step = max_recorded_rows / kept_steps(steps, longest);
  thinned.node_stride =
      static_cast<int>(std::max(1LL, (N + rows_per_step - 1) / std::max(1LL, rows_per_step)));
  while (thinned.node_stride < N && recorded_rows_per_step(N, thinned) > rows_per_step) {
    ++thinned.node_stride;
  }
  const int profile_nodes = recorded_rows_per_step(N, thinned.node_stride);
  if (recorded_rows_per_step(N, thinned) > rows_per_step ||
      profile_nodes < std::min(N, min_profile_nodes)) {
    every_node.aliased = true;
    return every_node;
  }
  return thinned;
}

StepRecord step_record(const StepView& view, const RecordPlan& plan) {
  StepRecord record;
  record.step = static_cast<int>(view.step);
  record.time_h = view.time_h;
  record.surface_C = view.surface_C;
  record.rows.reserve(static_cast<std::size_t>(recorded_rows_per_step(view.N, plan)));
  const auto add = [&](int i) {
    record.rows.push_back({node_depth(i, view.dz), view.T[i], view.Ta[i]});
    if (view.ice != nullptr) record.rows.back().ice = view.ice[i];
  };
  // Node 1, then each time the nearer of the next node on the stride and
  // the next depth node, down to N.
  auto extra = plan.depth_nodes.begin();
  for (int i = 1; i <= view.N;) {
    add(i);
    while (extra != plan.depth_nodes.end() && *extra <= i) ++extra;
    if (i == view.N) break;
    int next = std::min(view.N, i - (i - 1) % plan.node_stride + plan.node_stride);
    if (extra != plan.depth_nodes.end()) next = std::min(next, *extra);
    i = next;
  }
  record.bottom_cm = view.N * view.dz;
  record.bottom_C = (view.T[view.N] + view.T[view.N + 1]) / 2;
  return record;
}

std::string stability_verdict(const SoilCase& c, const CaseSetup& s) {
  // This case must leave first, because 1 - 2θ is zero or negative from θ = 0.5 on and the limit
  // below would mean nothing. Under it the limit grows with θ: 0.5 at θ = 0 and 1 at θ = 0.25.
  if (c.theta >= 0.5) {
    return "yes: θ >= 0.5 is stable for every r";
  }
  // The most diffusive soil has the largest ratio, and it decides.
  const double r = s.largest_mesh_ratio;
  const auto [limit_text, ratio_text] = told_apart(stable_mesh_ratio_limit(c.theta), r);
  std::ostringstream out;
  // The verdict compares the full numbers, not their printed forms, which is why the two texts
  // must not look equal when the values differ.
  out << (stable_in_theory(c.theta, r) ? "yes: " : "no: ") << "θ = " << c.theta
      << " needs r <= 1/(2·(1 - 2θ)) = " << limit_text << ", and "
      << (c.layers.empty() ? "r = " : "the largest r = ") << ratio_text;
  return out.str();
}

std::string run_summary(const SoilCase& c, const CaseSetup& s, const RunOutcome& outcome) {
  const RunDifference& d = outcome.difference;
  std::ostringstream out;
  out << "soil: " << outcome.soil_label << " (capacity " << c.capacity
      << " J/(cm³·K), conductivity " << c.conductivity << " J/(cm·h·K)); in SI units "
      << si_soil_text(c.capacity, c.conductivity, s.kappa) << '\n'
      << "diffusivity κ: " << s.kappa << " cm²/h; damping depth zd: " << s.zd << " cm\n"
      << "grid: N = " << s.N << (s.N == 1 ? " interior node" : " interior nodes")
      << ", dz = " << c.dz << " cm, column " << c.depth << " cm\n"
      << "time step dt: " << s.dt << " h; mesh ratio r = κ·dt/dz²: " << s.mesh_ratio << '\n'
      << water_lines(c) << case_lines(c, s) << "scheme: θ = " << c.theta << ", "
      << name_of(boundary_names, c.boundary) << " boundary treatment" << time_order_text(c) << "\n"
      << "steps: " << d.steps << ", to t = " << outcome.final_time_h << " h\n";
  out << wave_lines(c) << frost_line(c, s, outcome) << frozen_lines(c, s, outcome)
      << interface_lines(c, outcome);
  out << "largest |numerical - closed form| over every interior node: ";
  if (std::isfinite(d.max_abs_C)) {
    out << d.max_abs_C << " °C at " << d.depth_cm << " cm, t = " << d.time_h << " h\n";
  } else {
    out << d.max_abs_C << ": the numbers overflowed, the scheme blew up (first " << d.max_abs_C
        << " at " << d.depth_cm << " cm, t = " << d.time_h << " h)\n";
  }
  if (c.start == StartKind::uniform) {
    out << "largest difference over the last 24 h (the scheme's own and what is left of the "
           "start): "
        << d.last_day_max_C << " °C\n";
  }
  if (outcome.settling) {
    out << settling_line(*outcome.settling, s, outcome.final_time_h);
  }
  out << "stable in theory: " << stability_verdict(c, s) << '\n';
  for (const AccuracyWarning& w : outcome.accuracy) {
    out << "not accurate: " << w.text << '\n';
  }
  return out.str();
}

std::string history_summary(const CaseSetup& s, const RunOutcome& outcome) {
  const RecordPlan& plan = outcome.plan;
  std::ostringstream out;
  out << "history.csv: ";
  if (plan.stride == 1) {
    out << "every step, ";
  } else {
    out << "one step in " << plan.stride << " (every "
        << short_number(static_cast<double>(plan.stride) * s.dt, 4)
        << " h) and the last (every step would give " << outcome.difference.steps * s.N
        << " rows, more than " << max_recorded_rows << "), ";
  }
  if (plan.node_stride > 1) {
    out << "one node in " << plan.node_stride << " and the deepest";
    if (!plan.depth_nodes.empty()) {
      out << ", with the time panel's depths";
    }
    out << " (the " << s.N << " nodes of " << (plan.depth_nodes.empty() ? "two" : "those")
        << " steps would be more than " << max_recorded_rows << " rows), ";
  }
  out << outcome.recorded_steps << " steps, " << outcome.recorded_rows << " rows\n";
  if (plan.aliased) {
    out << "history.csv: not every eighth of the daily period: its series alias the daily wave "
           "(a false slower wave); a shorter --days or larger --dt keeps it\n";
  }
  return out.str();
}

namespace {

// A depth as a column's or a cell's name: the node's (i − 0.5)·dz carries
// rounding noise in its last digits ("0.44999999999999996"), which twelve
// significant digits leave out, while they tell every node apart.
std::string depth_text(double depth_cm) {
  return short_number(depth_cm, 12);
}

}  // namespace

std::string profiles_csv(const std::vector<StepRecord>& steps) {
  std::string out = "time_h";
  // The first step alone decides on the surface and bottom columns, so a later step that overflows
  // still fills its cell and the columns stay aligned. The bottom is judged by its depth, not its
  // temperature.
  const bool surface = !steps.empty() && std::isfinite(steps.front().surface_C);
  const bool bottom = !steps.empty() && std::isfinite(steps.front().bottom_cm);
  if (surface) {
    out += ",T0cm";
  }
  if (!steps.empty()) {
    // The header takes its depths from the first step, so all steps must have been recorded with
    // the same node stride. Three nodes at dz = 1 cm with a finite surface give
    // time_h,T0cm,T0.5cm,T1.5cm,T2.5cm,T3cm; with no steps the header is time_h alone.
    for (const ProfileRow& row : steps.front().rows) {
      out += ",T" + depth_text(row.depth_cm) + "cm";
    }
  }
  if (bottom) {
    out += ",T" + depth_text(steps.front().bottom_cm) + "cm";
  }
  out += '\n';
  for (const StepRecord& step : steps) {
    out += exact_number(step.time_h);
    if (surface) {
      out += ',' + csv_number(step.surface_C);
    }
    for (const ProfileRow& row : step.rows) {
      out += ',' + csv_number(row.numerical_C);
    }
    if (bottom) {
      out += ',' + csv_number(step.bottom_C);
    }
    out += '\n';
  }
  return out;
}

std::string flux_csv(const std::vector<StepRecord>& steps) {
  std::string out = "time_h,depth_cm,flux_W_m2,closed_form_W_m2\n";
  for (const StepRecord& step : steps) {
    // One row goes to each face of each step, so the time is formatted once per step and repeated;
    // a step without faces adds no row.
    const std::string time = exact_number(step.time_h) + ',';
    for (const FaceFlux& face : step.faces) {
      out += time + depth_text(face.depth_cm) + ',' + csv_number(face.numerical_W_m2) + ',' +
             csv_number(face.closed_form_W_m2) + '\n';
    }
  }
  return out;
}

std::string case_title(const SoilCase& c, const CaseSetup& s, const std::string& soil_label) {
  std::string title = soil_label;
  for (const SoilLayer& layer : c.layers) {
    title += " over " + layer_name(layer) + " from " + short_number(layer.top_cm) + " cm";
  }
  // The surface is always named here, even at the default values for which the summary leaves its
  // line out.
  title += "; surface " + short_number(c.mean_C) + " ± " + short_number(c.swing_C) + " °C";
  if (c.period_h > 0) {
    title += " every " + short_number(c.period_h) + " h";
  }
  if (c.annual_swing_C != 0) {
    title += ", yearly ± " + short_number(c.annual_swing_C) + " °C";
  }
  title += c.bottom == BottomKind::given ? "; deep soil below"
           : c.bottom == BottomKind::no_flux
               ? "; no flux at the bottom"
               : "; bottom held at " + short_number(c.bottom_C) + " °C";
  title += c.start == StartKind::uniform ? "; start " + short_number(c.initial_C) + " °C" : "";
  // In a layered column r is the ratio of the most diffusive soil, the one the stability verdict
  // rests on, so it can differ from the top soil's r in the summary.
  title += "; θ = " + short_number(c.theta) + ", r = " + short_number(s.largest_mesh_ratio) +
           ", dz = " + short_number(c.dz) + " cm, " +
           std::string(name_of(boundary_names, c.boundary)) + " boundary";
  return title;
}
