// The model's choices that have names: each an enum with one table of the
// names a user types and a case file holds, so that a name is spelt once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which boundary values the old-time part of rows 1 and N uses.
enum class BoundaryTreatment {
  soiltemp,  // the new ones: the boundaries are replaced before the rows are filled
  textbook,  // the old ones; the new ones only in the new-time part
};

// What holds below the column, at node N + 1.
enum class BottomKind {
  given,    // its value is given: a deep soil's periodic state, a measured series
  no_flux,  // no heat crosses the bottom face: T[N+1] follows T[N]
  fixed,    // the bottom face, half-way to N + 1, is held at a temperature
};

// Where a run starts.
enum class StartKind {
  periodic,  // the exact periodic state at t = 0
  uniform,   // one temperature throughout
};

// One named value of a choice.
template <class Choice>
struct ChoiceName {
  Choice value;
  std::string_view name;
};

inline constexpr ChoiceName<BoundaryTreatment> boundary_names[] = {
    {BoundaryTreatment::soiltemp, "soiltemp"},
    {BoundaryTreatment::textbook, "textbook"},
};
// A fixed bottom is named by its temperature instead.
inline constexpr ChoiceName<BottomKind> bottom_names[] = {
    {BottomKind::given, "closed-form"},
    {BottomKind::no_flux, "no-flux"},
};
// A uniform start is named by its temperature instead.
inline constexpr ChoiceName<StartKind> start_names[] = {
    {StartKind::periodic, "closed-form"},
};

// The name of value in table; "" when it has none there.
template <class Choice, std::size_t n>
constexpr std::string_view name_of(const ChoiceName<Choice> (&table)[n], Choice value) {
  for (const auto& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return {};
}

// Every name of table, in its order.
template <class Choice, std::size_t n>
std::vector<std::string> names_of(const ChoiceName<Choice> (&table)[n]) {
  std::vector<std::string> names;
  for (const auto& entry : table) names.emplace_back(entry.name);
  return names;
}

// The value named name in table, if any.
template <class Choice, std::size_t n>
constexpr std::optional<Choice> choice_named(const ChoiceName<Choice> (&table)[n],
                                             std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}
