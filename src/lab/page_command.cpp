// soillab page: where the page is (the model in the browser, with sliders),
// installed beside the program or built in the source tree, and on a
// desktop, open in the browser.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "lab/commands.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The installed page (share/soiltemp/page beside the program's bin/), then
// the one cmake --workflow --preset page builds in the source tree.
std::vector<fs::path> page_places() {
  std::vector<fs::path> places;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(program.parent_path().parent_path() / "share/soiltemp/page/index.html");
  }
  places.emplace_back(SOIL_PAGE_BUILT);
  return places;
}

bool on_a_desktop() {
  return isatty(STDOUT_FILENO) == 1 &&
         (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr);
}

// xdg-open, which hands the page to the desktop's browser and returns.
bool open_on_desktop(const fs::path& page) {
  std::string program = "xdg-open", path = page.string();
  char* argv[] = {program.data(), path.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    return false;
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int run_page_command() {
  for (const fs::path& place : page_places()) {
    std::error_code error;
    if (fs::is_regular_file(place, error)) {
      const fs::path page = fs::weakly_canonical(place, error);
      std::cout << page.string() << '\n';
      if (on_a_desktop() && !open_on_desktop(page)) {
        std::cerr << "soillab: the page could not be opened here (xdg-open); open it in a "
                     "browser from the path above\n";
      }
      return 0;
    }
  }
  std::cerr << "soillab: the page is neither installed (" << page_places().front().string()
            << ") nor built (" << SOIL_PAGE_BUILT
            << "); scripts/install-deps page, then cmake --workflow --preset page builds it\n";
  return 1;
}

}  // namespace

LabCommand add_page_command(CLI::App& app) {
  LabCommand command;
  command.command = app.add_subcommand(
      "page", "where the page is: the model in a browser, with sliders (opened on a desktop)");
  command.command->footer(
      "The page runs the same model in the browser from one file, with no server: any case "
      "soillab run takes is a link, as index.html#soil=sand-dry&theta=0.5&layer=10:clay-saturated");
  command.run = [] { return run_page_command(); };
  return command;
}
