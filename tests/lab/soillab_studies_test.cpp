// soillab's two studies run to success end to end: exit 0, the data with its
// header and every row, the picture drawn, and the console naming every file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process_helpers.hpp"

namespace {

const std::string soillab = SOILLAB_PROGRAM;

bool is_png(const std::filesystem::path& path) {
  return read_file(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

TEST(Studies, StabilityAndConvergenceWriteTheirDataScriptAndPicture) {
  struct Case {
    const char* command;
    const char* header;
    std::size_t rows;         // data rows below the header
    const char* console_has;  // a line of the console's own summary
  };
  const Case cases[] = {
      {"stability", "theta,mesh_ratio,max_difference_C,stable_in_theory,blew_up",
       std::size_t{21} * 25,
       "soiltemp's case: θ = 0.7, r = 1: largest difference 0.446 °C, stable in theory"},
      {"convergence", "study,boundary,theta,dz_cm,dt_h,max_difference_C,observed_order,blew_up", 48,
       "order  theory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const TempDir tmp;
    const auto result = run_program({soillab, c.command, "--dir", "out"}, tmp.path);
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string name = std::string("out/") + c.command;
    const auto lines = split(read_file(tmp.path / (name + ".csv")), '\n');
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.header);
    EXPECT_EQ(lines.size(), 1 + c.rows);
    EXPECT_TRUE(is_png(tmp.path / (name + ".png")));
    EXPECT_FALSE(read_file(tmp.path / (name + ".gp")).empty());
    EXPECT_NE(result.out.find(c.console_has), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(name + ".png"), std::string::npos) << result.out;
  }
}

}  // namespace
