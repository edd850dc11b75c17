// What soillab run keeps of a run and what it prints about it. A run may
// take up to 10 million steps, or a million nodes, far too many rows to keep
// or to write, so history.csv (and the report drawn from the same steps)
// holds every step only while the run is small enough, and every k-th step
// beyond; a column too deep for even its first and last steps to fit keeps
// every m-th node as well.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "model/accuracy.hpp"
#include "model/case_run.hpp"
#include "model/frozen_ground.hpp"
#include "model/interface_flux.hpp"
#include "model/profile.hpp"
#include "model/settling.hpp"
#include "model/step_record.hpp"

// Most rows history.csv may hold (about 13 MB of text).
inline constexpr long long max_recorded_rows = 200'000;

// The m of "every m-th node" among the N nodes: 1 while two steps of them
// fit max_recorded_rows, else the smallest m with which they do.
int record_node_stride(int N);

// Rows a recorded step holds: nodes 1, 1 + m, … and N.
int recorded_rows_per_step(int N, int node_stride);

// The k of "every k-th step": 1 when all steps × rows_per_step rows fit
// max_recorded_rows, else the smallest k with which they do, the last step
// included (the first and the last are always kept).
long long record_stride(long long steps, int rows_per_step);

// True for the steps kept with stride k: 1, 1 + k, 1 + 2·k, … and the last.
bool is_recorded(long long step, long long stride, long long last_step);

// Which steps and nodes a run's history keeps. A long run would keep too
// few steps to draw its daily wave (one in 27 h of a two-year hourly run
// on 300 nodes draws a false wave nine days long), so a run whose every
// node at every step does not fit keeps a step at least every eighth of its
// shortest wave's period, every m-th node and every node the report's time
// panel draws; only a run too long for even that keeps fewer steps, and
// says that its daily wave is aliased.
struct RecordPlan {
  long long stride = 1;          // every stride-th step and the last
  int node_stride = 1;           // nodes 1, 1 + m, … and N
  std::vector<int> depth_nodes;  // and these, the time panel's (1 … N)
  bool aliased = false;          // stride·dt longer than an eighth of the period
};

// The nearest node to each depth (the shallower on a tie), each once.
std::vector<int> nodes_nearest(const std::vector<double>& depths_cm, double dz, int N);

// The plan for steps steps of dt h on N nodes whose shortest wave lasts
// period_h, keeping depth_nodes besides.
RecordPlan record_plan(long long steps, int N, double dt, double period_h,
                       const std::vector<int>& depth_nodes);

// Rows a step holds under plan on N nodes.
int recorded_rows_per_step(int N, const RecordPlan& plan);

// Nodes 1, 1 + m, … and N of a step (m the node stride) and the plan's
// depth nodes, down to the deepest, with the surface temperature and the
// bottom face's: the mean of the deepest node and the node below it, which
// the bottom sets (the held value itself for a held bottom, the deepest
// node's for a closed one).
StepRecord step_record(const StepView& view, const RecordPlan& plan = {});

// What a run whose soils hold water tells of its frozen ground: how deep
// the ice reached and when, how long each node held ice, and the energy
// balance of the whole run.
struct FrozenOutcome {
  double deepest_cm = std::numeric_limits<double>::quiet_NaN();  // nan: no ice ever
  double deepest_h = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> frozen_h;  // hours node i held ice, i = 1 … N ([0] unused)
  double ice_h = 0;              // hours some node held ice
  EnergyBalance energy;
  // The deepest ice of the start (nan: none): conduction's periodic state
  // below 0 °C frozen with its latent heat, which it then keeps long.
  double start_front_cm = std::numeric_limits<double>::quiet_NaN();
};

// What the run's summary tells besides the case itself.
struct RunOutcome {
  std::string soil_label;    // "reference", "sand-dry", "sand-dry, --capacity given", "custom"
  RunDifference difference;  // the largest difference over every interior node
  double final_time_h = 0;   // model time after the last step (h)
  RecordPlan plan;           // the steps and nodes recorded
  std::vector<AccuracyWarning> accuracy;  // why its numbers are not accurate, if they are not
  long long recorded_steps = 0;           // steps in history.csv
  long long recorded_rows = 0;            // rows in history.csv
  // How deep the surface's frost reached over the run, and when; and how
  // deep it reaches in the periodic state (nan when it does not freeze).
  FrostReach frost;
  double periodic_frost_cm = std::numeric_limits<double>::quiet_NaN();
  // How long a start that is not the periodic state took to be forgotten.
  std::optional<Settling> settling;
  // The flux and the gradient on either side of each face between two
  // soils, over the steps from interfaces_from_h on (the last daily period).
  std::vector<InterfaceSwing> interfaces;
  double interfaces_from_h = 0;
  // A run whose soils hold water: its ice and energy balance; none for a
  // dry run, whose summary then says when latent heat was left out.
  std::optional<FrozenOutcome> frozen;
};

// Whether the case's scheme is stable in theory, and why: "yes: θ >= 0.5 is
// stable for every r", "no: θ = 0 needs r <= 1/(2·(1 - 2θ)) = 0.5, and r = 1".
std::string stability_verdict(const SoilCase& lab_case, const CaseSetup& setup);

// The summary lines soillab run prints before it names its files.
std::string run_summary(const SoilCase& lab_case, const CaseSetup& setup,
                        const RunOutcome& outcome);

// The summary's line on what history.csv keeps of the run and why not every
// step and node; a second when its series alias the daily wave. The page,
// which writes no history.csv, leaves it out.
std::string history_summary(const CaseSetup& setup, const RunOutcome& outcome);

// profiles.csv, for spreadsheets: time_h, then the numerical temperature at
// each depth in a column of its own named T<depth>cm ("T1cm", "T2.5cm"), one
// row per recorded step: the surface (T0cm), the recorded nodes and the
// bottom face, when the steps know those two.
std::string profiles_csv(const std::vector<StepRecord>& steps);

// flux.csv: time_h,depth_cm,flux_W_m2,closed_form_W_m2, the heat flux through
// every recorded face (downward positive), one row per face and step.
std::string flux_csv(const std::vector<StepRecord>& steps);

// One line naming a case for the report's title: the soil or the layers, the
// surface, the bottom, the start, θ, r, dz and the boundary treatment.
std::string case_title(const SoilCase& lab_case, const CaseSetup& setup,
                       const std::string& soil_label);
