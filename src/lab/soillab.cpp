// soillab: asks the soil model "what if" (other soils, grids, weights and
// boundary treatments) and shows that its numerics converge as theory says.
// Everything runs in memory; each command writes CSV files and gnuplot
// pictures into a fresh run directory.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "lab/commands.hpp"
#include "lab/run_options.hpp"

namespace {

// "run, soils, stability or convergence".
std::string command_list(const CLI::App& app) {
  const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
  std::string list;
  for (std::size_t k = 0; k < commands.size(); ++k) {
    list += (k == 0 ? "" : k + 1 == commands.size() ? " or " : ", ") + commands[k]->get_name();
  }
  return list;
}

// The option of that name in the command being parsed, or nullptr.
const CLI::Option* find_option(const CLI::App& app, const std::string& name) {
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (command->parsed()) {
      return command->get_option_no_throw(name);
    }
  }
  return nullptr;
}

// One line for a parse error, naming the option and what it accepts.
std::string describe_parse_error(const CLI::App& app, const CLI::ParseError& error) {
  std::string text = error.what();
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    // CLI11 says "--theta: 1 required NUMBER missing" or "--theta: At Most 1
    // required but received 2".
    const std::string name = text.substr(0, text.find(": "));
    if (const CLI::Option* option = find_option(app, name); option != nullptr) {
      // What the option's check accepts, else what its help says it is.
      const bool missing = text.find("missing") != std::string::npos;
      const std::string accepts = accepted_by(*option);
      text = name + (missing ? ": missing value" : ": given more than once") +
             (accepts.empty() ? " (" + option->get_description() + ")"
                              : (missing ? "; give " : "; give it once, as ") + accepts);
    }
  }
  for (char& c : text) {
    c = c == '\n' ? ' ' : c;
  }
  return text;
}

// One line for words nobody asked for, or "" when there are none.
std::string describe_extras(const CLI::App& app, const CLI::App* command) {
  const std::vector<std::string> extras = app.remaining(true);
  if (!extras.empty()) {
    const std::string& first = extras.front();
    const std::string usage =
        command == nullptr ? "soillab --help" : "soillab " + command->get_name() + " --help";
    if (first.size() > 1 && first[0] == '-') {
      return "unknown option " + first + "; " + usage + " lists the options";
    }
    if (command == nullptr) {
      return "unknown command " + first + "; the commands are " + command_list(app);
    }
    return "unexpected argument " + first + "; " + usage + " lists the options";
  }
  if (command == nullptr) {
    return "no command given; the commands are " + command_list(app) + " (soillab --help)";
  }
  return {};
}

int run_soillab(int argc, char** argv) {
  CLI::App app{"soillab: the soil temperature model, asked \"what if\"", "soillab"};
  // Words nobody asked for are collected and reported in one line below,
  // with the command they were meant for.
  app.allow_extras();
  app.require_subcommand(0, 1);
  const std::vector<LabCommand> commands = {
      add_run_command(app),         add_soils_command(app), add_stability_command(app),
      add_convergence_command(app), add_fit_command(app),
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line, the option and what it accepts; bad input writes nothing.
    std::cerr << "soillab: " << describe_parse_error(app, e) << '\n';
    return 2;
  }
  const LabCommand* chosen = nullptr;
  for (const auto& command : commands) {
    if (command.command->parsed()) {
      chosen = &command;
    }
  }
  if (const std::string problem = describe_extras(app, chosen ? chosen->command : nullptr);
      !problem.empty()) {
    std::cerr << "soillab: " << problem << '\n';
    return 2;
  }
  return chosen->run();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run_soillab(argc, argv);
  } catch (const std::exception& e) {
    // Out of memory and the like: still one line and a failure status.
    std::cerr << "soillab: " << e.what() << '\n';
    return 1;
  }
}
