// One case of the model: a soil in layers under a surface wave, a bottom and
// a start, on a grid with a time step, a weight θ and a boundary treatment.
// The defaults are soiltemp's own case. case_setup derives what soiltemp's
// set-up derives; check_case says what makes a case impossible to run.
//
// Units: cm, h, °C, J/(cm³·K), J/(cm·h·K).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/choices.hpp"
#include "model/periodic_state.hpp"
#include "model/soil.hpp"
#include "model/standard_case.hpp"

struct SoilCase {
  double capacity = standard::capacity;          // top soil's heat capacity (J/(cm³·K))
  double conductivity = standard::conductivity;  // top soil's conductivity (J/(cm·h·K))
  double theta = standard::theta;                // weight of the new time level, 0 … 1
  double dt_factor = standard::dt_factor;        // time step as a multiple of dz²/(2·κ)
  double dz = standard::dz_cm;                   // node spacing (cm)
  double depth = standard::depth_cm;             // column depth (cm)
  double days = standard::end_h / 24.0;          // run length (days of 24 h)
  BoundaryTreatment boundary = BoundaryTreatment::soiltemp;

  // The time step, when not from dt_factor: given in hours, or as the largest
  // mesh ratio κ·dt/dz² of the column's soils. 0: not given.
  double dt_h = 0;
  double mesh_ratio = 0;

  // The surface: mean + swing·sin(ω·t) + annual_swing·cos(2π(t − 24(day − 1))/8766),
  // ω = 3.14/12 (soiltemp's) unless a period is given, then 2π/period.
  double mean_C = standard::surface_mean_C;    // mean (°C)
  double swing_C = standard::surface_swing_C;  // half the daily range (°C)
  double period_h = 0;                         // period of the daily wave (h); 0: soiltemp's
  double annual_swing_C = 0;                   // half the yearly range (°C)
  double annual_peak_day = 200;  // day of the year whose start is the yearly peak (1 … 366)

  // Soils below the top one, each from its top_cm down to the next; depths
  // increasing, inside the column.
  std::vector<SoilLayer> layers;
  BottomKind bottom = BottomKind::given;  // given: a deep soil below the column
  double bottom_C = 0;                    // the held temperature, BottomKind::fixed (°C)
  StartKind start = StartKind::periodic;
  double initial_C = 0;  // the uniform start (°C), StartKind::uniform

  // The water the top soil holds (a layer's is its own); none: conduction
  // alone, as soiltemp.
  Water water;
};

// The surface wave of a case.
Surface case_surface(const SoilCase& c);

// The column of a case: the top soil from the surface, then its layers, and
// its bottom at the face below the deepest interior node (N·dz).
LayeredColumn case_column(const SoilCase& c);

// Quantities that follow from a case by soiltemp's set-up formulas.
struct CaseSetup {
  double kappa = 0;  // thermal diffusivity of the top soil (cm²/h)
  int N = 0;         // interior nodes
  double dt = 0;     // time step (h)
  // κ·dt/dz² of the top soil, and of the most diffusive soil of the column
  // (frozen or thawed, for a soil holding water),
  // as the case sets them: the rounded dt would give a hair more or less,
  // enough to tip a case at the stability limit.
  double mesh_ratio = 0;
  double largest_mesh_ratio = 0;
  double zd = 0;        // damping depth of the top soil's daily wave (cm)
  double tend = 0;      // end time (h)
  long long steps = 0;  // steps until the model time is no longer below tend
};

// Most interior nodes a case may have: memory is linear in them, about 80
// bytes a node.
inline constexpr int max_case_nodes = 100'000'000;

// Most steps a run may take.
inline constexpr long long max_run_steps = 10'000'000;

// True when some soil of the case holds water: it is stepped on enthalpy
// (enthalpy_step.hpp); otherwise by advance_column, as it always was.
bool case_holds_water(const SoilCase& c);

// The derived quantities of a case (steps counted with the same additions
// the run makes).
CaseSetup case_setup(const SoilCase& c);

// The parts of a case a problem can lie in; a front end names them its own
// way (soillab run by its options).
enum class CaseField {
  capacity,
  conductivity,
  theta,
  dt_factor,
  dt,
  mesh_ratio,
  dz,
  depth,
  days,
  layers,
  soils,  // the column's soils together: the most diffusive sets the mesh ratio
  // The top soil's water (Water's fields); a layer's water is CaseField::layers.
  water,
  freezing_point,
  freezing_range,
  frozen_capacity,
  frozen_conductivity,
};

// What makes a case impossible to run: the fields that cause it, and why
// ("2 is not a number from 0 to 1"). No fields: nothing wrong.
struct CaseProblem {
  std::vector<CaseField> fields;
  std::string reason;

  bool empty() const { return fields.empty(); }
};

// The first problem of a case, each value checked on its own first, then
// what they make together (the grid, the soils, the layers, the time step),
// each from the fields it is made of.
CaseProblem check_case(const SoilCase& c);

// "name / name: reason", each field by the front end's name for it (also
// where the reason names a field, as "{days}").
std::string problem_text(const CaseProblem& problem,
                         const std::function<std::string(CaseField)>& name);
