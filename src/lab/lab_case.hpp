// One case of the model as the lab runs it: any soil, grid, weight and
// boundary treatment, stepped in memory with the same functions and the same
// loop as soiltemp.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lab/periodic_state.hpp"
#include "model/soil_model.hpp"

// What a lab run asks the model. The defaults are soiltemp's own case.
struct LabCase {
  double capacity = run_constants::Cv;          // volumetric heat capacity (J/(cm³·K))
  double conductivity = run_constants::lambda;  // thermal conductivity (J/(cm·h·K))
  double theta = run_constants::theta;          // weight of the new time level, 0 … 1
  double dt_factor = run_constants::dtFactor;   // time step as a multiple of dz²/(2·kappa)
  double dz = standard_dz;                      // node spacing (cm)
  double depth = run_constants::Zmax;           // column depth Zmax (cm)
  double days = run_constants::tend / 24.0;     // run length (days of 24 h)
  BoundaryTreatment boundary = BoundaryTreatment::soiltemp;

  // The time step, when not from dt_factor: given in hours, or as the largest
  // mesh ratio kappa·dt/dz² of the column's soils. 0: not given.
  double dt_h = 0;
  double mesh_ratio = 0;

  // The surface: mean + swing·sin(ω·t) + annual_swing·cos(2π(t − 24(day − 1))/8766),
  // ω = 3.14/12 (soiltemp's) unless a period is given, then 2π/period.
  double mean_C = (Tmax + Tmin) * 0.5;   // mean (°C)
  double swing_C = (Tmax - Tmin) * 0.5;  // half the daily range (°C)
  double period_h = 0;                   // period of the daily wave (h); 0: soiltemp's
  double annual_swing_C = 0;             // half the yearly range (°C)
  double annual_peak_day = 200;  // day of the year whose start is the yearly peak (1 … 366)

  // Soils below the top one (capacity, conductivity), each from its top_cm
  // down to the next; depths increasing, inside the column.
  std::vector<SoilLayer> layers;
  BottomCase bottom = BottomCase::closed_form;  // what lies below the column
  double bottom_C = 0;                          // the held temperature, BottomCase::fixed (°C)
  bool uniform_start = false;                   // start from initial_C instead of the closed form
  double initial_C = 0;                         // the uniform start (°C)
};

// The surface wave of a case.
Surface case_surface(const LabCase& lab_case);

// The column of a case: the top soil from the surface, then its layers, and
// its bottom at the face below the deepest interior node (N·dz).
LayeredColumn case_column(const LabCase& lab_case);

// Quantities that follow from a case by soiltemp's set-up formulas.
struct CaseSetup {
  double kappa = 0;  // thermal diffusivity of the top soil (cm²/h)
  int N = 0;         // interior nodes
  double dt = 0;     // time step (h)
  // kappa·dt/dz² of the top soil, and of the most diffusive soil of the
  // column, as the options set them: the rounded dt would give a hair more
  // or less, enough to tip a case at the stability limit.
  double mesh_ratio = 0;
  double largest_mesh_ratio = 0;
  double zd = 0;        // damping depth of the top soil's daily wave (cm)
  double tend = 0;      // end time (h)
  long long steps = 0;  // steps until the model time is no longer below tend
};

// Most steps a lab run may take.
inline constexpr long long max_lab_steps = 10'000'000;

// The largest mesh ratio kappa·dt/dz² at which the weighted scheme with this
// theta is stable by von Neumann's analysis: 1/(2·(1 − 2·theta)) below
// theta = 0.5, infinite from 0.5 on (stable for every time step).
double stable_mesh_ratio_limit(double theta);

// True when theta and the mesh ratio r are stable in theory: theta >= 0.5,
// or r <= 1/(2·(1 − 2·theta)).
bool stable_in_theory(double theta, double mesh_ratio);

// The derived quantities of a case (steps counted with the same additions
// the run makes). Does not touch the model's globals.
CaseSetup case_setup(const LabCase& lab_case);

// "" when the case can be run, else what is wrong with it, naming the
// options that cause it: "--theta: 2 is not a number from 0 to 1",
// "--depth / --dz: 30 cm / 40 cm gives 0 interior nodes; it must give 1 to
// 100", "--depth / --dz: 1e+308 cm / 1e+307 cm gives a node spacing too
// large to step (its square is inf)", …
std::string check_case(const LabCase& lab_case);

// The state after one step, as the step callback sees it.
struct StepView {
  long long step = 0;          // 1 for the first step
  double time_h = 0;           // model time (h)
  int N = 0;                   // interior nodes
  const double* T = nullptr;   // numerical profile, T[0 … N+1] (°C)
  const double* Ta = nullptr;  // closed-form profile, Ta[0 … N+1] (°C)
  double surface_C = 0;        // the surface temperature, the closed form at depth 0 (°C)
};

// The largest |numerical − closed form| of a run over the interior nodes 1 … N
// and every step. Not finite once the scheme has blown up.
struct RunDifference {
  double max_abs_C = 0;  // largest difference (°C); nan when a value was nan
  double depth_cm = 0;   // where it occurred (cm)
  double time_h = 0;     // when it occurred (h)
  long long steps = 0;   // steps run
  // The largest difference over the run's last 24 h, where a start that was
  // not the periodic state has died away (°C).
  double last_day_max_C = 0;
};

// Runs a checked case from the closed-form profile at t = 0 until the model
// time is no longer below the end time, exactly as soiltemp's loop does,
// calling on_step (when set) after every step. Sets the model's globals dz,
// t and zd for the run and leaves them as the run left them.
RunDifference run_case(const LabCase& lab_case,
                       const std::function<void(const StepView&)>& on_step = {});
