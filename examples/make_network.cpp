// Writes a synthetic network of stations into a folder, one USCRN hourly02
// file a station (WBANNO 90001 on), each station its own known κ, and
// prints station,kappa_cm2_h: what soillab network should find.
//   make_network FOLDER [STATIONS 1-1000] [DAYS 2-400]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "synthetic/synthetic_record.hpp"

int main(int argc, char** argv) {
  const int count = argc > 2 ? std::atoi(argv[2]) : 12;
  const int days = argc > 3 ? std::atoi(argv[3]) : 14;
  if (argc < 2 || argc > 4 || count < 1 || count > 1000 || days < 2 || days > 400) {
    std::fprintf(stderr, "usage: make_network FOLDER [STATIONS 1-1000] [DAYS 2-400]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  std::cout << "station,kappa_cm2_h\n";
  for (const NetworkStation& s : synthetic_network(static_cast<std::size_t>(count), days)) {
    const std::string name = std::to_string(s.station.wbanno);
    std::ofstream(folder / ("CRNH0203-2016-" + name + ".txt"))
        << uscrn_text(synthetic_record(s.recipe), s.station);
    std::cout << name << ',' << s.recipe.kappa << '\n';
  }
  return 0;
}
