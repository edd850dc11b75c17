/*
 * Builds the CLI11 validators that options use, and the helpers that read the same text again
 * later. Each validator returns an empty string to accept and a message to refuse, and leaves the
 * text as it was typed. check_named puts one phrase both in the refusal and in the validator's
 * name, where accepted_by finds it. Lists are split by list_items in the check and in
 * read_number_list alike, so both see the same items.
 */
#include "command_line/checks.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "text/numbers.hpp"

namespace {

// A check named accepts that refuses text for which fits is false.
template <typename Fits>
CLI::Validator check_named(const std::string& accepts, Fits fits) {
  // The empty second argument is CLI11's description; the phrase goes in as the third, the name.
  return CLI::Validator(
      [accepts, fits](std::string& text) {
        return fits(text) ? std::string() : in_quotes(text) + " is not " + accepts;
      },
      "", accepts);
}

// The items between commas; "0.5," has an empty last item, which is refused.
std::vector<std::string> list_items(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t comma = text.find(','); comma != std::string::npos;
       comma = text.find(',', start)) {
    items.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  // Whatever follows the last comma, or the whole text when there is none, so the result has at
  // least one item even for empty text.
  items.push_back(text.substr(start));
  return items;
}

bool in_range(const std::string& text, double low, double high) {
  const std::optional<double> value = read_finite_number(text);
  return value && *value >= low && *value <= high;
}

}  // namespace

std::string in_quotes(const std::string& text) {
  return '"' + text + '"';
}

CLI::Validator number_from_to(double low, double high) {
  return check_named("a number from " + short_number(low) + " to " + short_number(high),
                     [low, high](const std::string& text) { return in_range(text, low, high); });
}

CLI::Validator number_above_zero() {
  return check_named("a number above 0", [](const std::string& text) {
    const std::optional<double> value = read_finite_number(text);
    return value && *value > 0;
  });
}

std::vector<double> read_number_list(const std::string& text) {
  std::vector<double> numbers;
  for (const std::string& item : list_items(text)) {
    // An unreadable item silently becomes 0, so the text must have passed number_list_from_to
    // first.
    numbers.push_back(read_finite_number(item).value_or(0.0));
  }
  return numbers;
}

CLI::Validator number_list_from_to(double low, double high) {
  const std::string item = "a number from " + short_number(low) + " to " + short_number(high);
  // The item at fault is what the message quotes, as in "0.5,1.5".
  return CLI::Validator(
      [item, low, high](std::string& text) {
        std::vector<double> seen;
        // Items are judged left to right and the first fault ends the check: with a range of 0 to
        // 1, "0.5,0.5,9" is refused for the repeat, not for the 9.
        for (const std::string& piece : list_items(text)) {
          if (!in_range(piece, low, high)) {
            return in_quotes(piece) + " is not " + item;
          }
          // The same value twice would only do the same work twice.
          const double value = *read_finite_number(piece);
          // Compared as numbers, so "0.5,0.50" counts as a repeat too.
          if (std::find(seen.begin(), seen.end(), value) != seen.end()) {
            return in_quotes(text) + " gives " + short_number(value) + " twice";
          }
          seen.push_back(value);
        }
        return std::string();
      },
      "",
      "a list of numbers from " + short_number(low) + " to " + short_number(high) +
          ", separated by commas");
}

CLI::Validator one_of(const std::vector<std::string>& names, const std::string& what,
                      Capitals capitals) {
  std::string list;
  for (std::size_t k = 0; k < names.size(); ++k) {
    // Three names give "a, b or c", two give "a or b", and one stands alone.
    list += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
  }
  const auto lower = [](std::string text) {
    // tolower is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  // Names are captured by copy because the validator outlives this call and the caller's vector.
  return check_named(what + ": " + list, [names, capitals, lower](const std::string& text) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      // Only the comparison ignores capitals: the option keeps the spelling typed, so code that
      // looks the name up later has to allow for that.
      return capitals == Capitals::any ? lower(name) == lower(text) : name == text;
    });
  });
}

CLI::Validator not_empty(const std::string& what) {
  return check_named(what, [](const std::string& text) { return !text.empty(); });
}

std::string accepted_by(const CLI::Option& option) {
  // get_validator is not const in this CLI11 (looking does not change it),
  // and it throws for an option without a check.
  auto& changeable = const_cast<CLI::Option&>(option);
  try {
    return changeable.get_validator(0)->get_name();
  } catch (const CLI::OptionNotFound&) {
    return {};
  }
}
