#include "model/accuracy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each guard on its own, at and past its limit, with the numbers it quotes.
TEST(Accuracy, WarnsWhereTheGridCannotResolveTheWave) {
  struct Case {
    const char* what;
    SoilCase c;
    std::vector<std::string> briefs;
  };
  SoilCase year_in_days;
  year_in_days.days = 365;
  year_in_days.dt_h = 24;
  SoilCase coarse;
  coarse.dz = 2.5;  // a third of the reference soil's 7.35 cm is 2.45
  SoilCase just_fine;
  just_fine.dt_h = 1.2;  // a twentieth of 24 h
  SoilCase off_face;
  off_face.dz = 3;
  off_face.layers = {{11, 1.28, 10.8, "sand-dry"}};
  SoilCase on_face;
  on_face.layers = {{10, 1.28, 10.8, "sand-dry"}};
  const Case cases[] = {
      {"soiltemp's case", SoilCase{}, {}},
      {"a step of a day", year_in_days, {"dt 24 h > period/20"}},
      {"dt a twentieth of the period", just_fine, {}},
      {"dz past a third of zd", coarse, {"dz 2.5 cm > damping depth/3"}},
      {"a layer inside a cell",
       off_face,
       {"dt 1.28 h > period/20", "dz 3 cm > damping depth/3", "layer 11 cm modelled at 12 cm"}},
      {"a layer on a face", on_face, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> briefs;
    for (const AccuracyWarning& w : accuracy_warnings(c.c)) briefs.push_back(w.brief);
    EXPECT_EQ(briefs, c.briefs);
  }
  // A step of a day on a daily wave leaves its timing to ±12 h: half a cycle.
  EXPECT_NE(accuracy_warnings(year_in_days).front().text.find("±12 h, a phase error of up to 180°"),
            std::string::npos);
}

}  // namespace
