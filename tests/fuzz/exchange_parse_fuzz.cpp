// libFuzzer target for the parsers of the two exchange files: whatever bytes
// the other program leaves behind, parsing must end with rows or a clear
// error, never a crash, and accepted rows must meet their promises.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "viewer/exchange_parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<ProfileRow> rows;
  if (const auto error = parse_temperature_csv(text, rows)) {
    if (error->what.empty() || error->line < 0 || !rows.empty()) {
      std::abort();
    }
  } else {
    if (rows.size() != static_cast<std::size_t>(profile_rows)) {
      std::abort();
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& row = rows[i];
      if (!std::isfinite(row.numerical_C) || !std::isfinite(row.closed_form_C) ||
          !(row.depth_cm > 0) || (i > 0 && !(row.depth_cm > rows[i - 1].depth_cm))) {
        std::abort();
      }
    }
  }

  double time_h = 0;
  if (const auto error = parse_model_time(text, time_h)) {
    if (error->what.empty()) {
      std::abort();
    }
  } else if (!std::isfinite(time_h)) {
    std::abort();
  }
  return 0;
}
