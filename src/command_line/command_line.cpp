#include "command_line/command_line.hpp"

#include <sstream>
#include <vector>

#include "command_line/checks.hpp"
#include "text/nearest.hpp"

namespace {

// A flag is given alone: CLI11 hands it over as "true", and "--gif=banana"
// as "banana", which would otherwise fail as a yes-or-no in CLI11's words.
const CLI::Validator given_alone(
    [](std::string& text) {
      return text == "true" ? std::string()
                            : in_quotes(text) + " is not allowed; it takes no value";
    },
    "", "no value");

bool is_flag(const CLI::Option& option) {
  return option.get_items_expected_max() == 0;
}

// app and the commands of it that the command line chose, outermost first.
std::vector<CLI::App*> commands_in_use(CLI::App& app) {
  std::vector<CLI::App*> commands = {&app};
  for (CLI::App* command : app.get_subcommands()) {
    const std::vector<CLI::App*> inner = commands_in_use(*command);
    commands.insert(commands.end(), inner.begin(), inner.end());
  }
  return commands;
}

std::vector<CLI::Option*> options_of(CLI::App& command) {
  return command.get_options([](const CLI::Option*) { return true; });
}

// Every option refuses a second time, and every flag a value, in app and
// all of its commands. CLI11 lets a later value or flag replace an earlier
// one unless told otherwise.
void apply_shared_rules(CLI::App& app) {
  app.allow_extras();
  for (CLI::Option* option : options_of(app)) {
    // An option declared to gather every value (a list) keeps that.
    if (option == app.get_help_ptr() || option == app.get_version_ptr() ||
        option->get_multi_option_policy() == CLI::MultiOptionPolicy::TakeAll) {
      continue;
    }
    option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    if (is_flag(*option)) {
      option->check(given_alone);
    }
  }
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    apply_shared_rules(*command);
  }
}

// What the first check of option that refuses one of its values says, or "".
std::string refusal_of(CLI::Option& option) {
  for (int index = 0;; ++index) {
    CLI::Validator* check = nullptr;
    try {
      check = option.get_validator(index);
    } catch (const CLI::OptionNotFound&) {
      return {};
    }
    for (std::string value : option.results()) {
      if (std::string refusal = (*check)(value); !refusal.empty()) {
        return refusal;
      }
    }
  }
}

// The option with a value its check refuses, and why.
std::string refused_value(const std::vector<CLI::App*>& commands) {
  for (CLI::App* command : commands) {
    for (CLI::Option* option : options_of(*command)) {
      if (const std::string refusal = refusal_of(*option); !refusal.empty()) {
        return option->get_name() + ": " + refusal;
      }
    }
  }
  return {};
}

// CLI11 stops on a second value of an option when it gathers the values,
// and on a missing one when the words run out: the missing value belongs to
// the last word.
std::string wrong_count(const std::vector<CLI::App*>& commands, std::string last_word) {
  for (CLI::App* command : commands) {
    for (const CLI::Option* option : options_of(*command)) {
      if (option->count() > 1) {
        return option->get_name() + ": given more than once";
      }
    }
  }
  last_word = last_word.substr(0, last_word.find('='));
  for (CLI::App* command : commands) {
    for (const CLI::Option* option : options_of(*command)) {
      if (option->check_name(last_word)) {
        const std::string accepts = accepted_by(*option);
        return option->get_name() + ": missing value" +
               (accepts.empty() ? std::string() : "; give " + accepts);
      }
    }
  }
  return {};
}

// The option that came after one it cannot be combined with.
std::string excluded_pair(const std::vector<CLI::App*>& commands) {
  for (const CLI::App* command : commands) {
    const std::vector<CLI::Option*>& given = command->parse_order();
    for (auto later = given.begin(); later != given.end(); ++later) {
      for (auto earlier = given.begin(); earlier != later; ++earlier) {
        if ((*later)->get_excludes().count(*earlier) > 0) {
          return (*later)->get_name() + ": cannot be combined with " + (*earlier)->get_name();
        }
      }
    }
  }
  return {};
}

// The first required option or argument that the command line left out:
// "compare: no DIR given".
std::string missing_required(const std::vector<CLI::App*>& commands) {
  for (CLI::App* command : commands) {
    for (const CLI::Option* option : options_of(*command)) {
      if (option->get_required() && option->count() == 0) {
        std::string what = option->get_positional() ? option->get_type_name() : option->get_name();
        what = what.substr(0, what.find("..."));
        return command->get_name() + ": no " + what + " given";
      }
    }
  }
  return {};
}

// One line for a failure CLI11 found, from the options' state rather than
// from CLI11's wording; CLI11's own text, on one line, for anything else.
std::string describe_failure(CLI::App& app, const CLI::Error& error, const std::string& last_word) {
  const std::vector<CLI::App*> commands = commands_in_use(app);
  std::string line;
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
    line = refused_value(commands);
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    line = wrong_count(commands, last_word);
  } else if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
    line = excluded_pair(commands);
  } else if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    line = missing_required(commands);
  }
  if (line.empty()) {
    line = error.what();
    for (char& c : line) {
      c = c == '\n' ? ' ' : c;
    }
  }
  return line;
}

std::string list_of_commands(CLI::App& app) {
  const std::vector<CLI::App*> commands = app.get_subcommands([](CLI::App*) { return true; });
  std::string list;
  for (std::size_t k = 0; k < commands.size(); ++k) {
    list += (k == 0 ? "" : k + 1 == commands.size() ? " or " : ", ") + commands[k]->get_name();
  }
  return list;
}

// " (did you mean --theta?)" for a misspelt option, else "": the options of
// the command chosen (or of app) one or two edits from what was typed.
std::string meant_option(CLI::App& app, const std::string& typed) {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  CLI::App& command = chosen.empty() ? app : *chosen.front();
  std::vector<std::string> names;
  for (const CLI::Option* option : options_of(command)) {
    names.push_back(option->get_name());
  }
  const std::string meant = nearest_word(typed.substr(0, typed.find('=')), names);
  return meant.empty() ? std::string() : " (did you mean " + meant + "?)";
}

// One line for words nobody asked for, or for a missing command; "" when
// neither.
std::string describe_extras(CLI::App& app) {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  const bool has_commands = !list_of_commands(app).empty();
  const std::string help =
      app.get_name() + (chosen.empty() ? "" : " " + chosen.front()->get_name()) + " --help";
  const std::vector<std::string> extras = app.remaining(true);
  if (!extras.empty()) {
    const std::string& first = extras.front();
    if (first.size() > 1 && first[0] == '-') {
      return "unknown option " + first + meant_option(app, first) + "; " + help +
             " lists the options";
    }
    if (has_commands && chosen.empty()) {
      return "unknown command " + first + "; the commands are " + list_of_commands(app);
    }
    return "unexpected argument " + first + "; " + help + " lists the options";
  }
  if (has_commands && chosen.empty()) {
    return "no command given; the commands are " + list_of_commands(app) + " (" + help + ")";
  }
  return {};
}

}  // namespace

std::string version_line(const std::string& program) {
  return program + " " + std::string(SOIL_VERSION);
}

void add_version_flag(CLI::App& app) {
  app.set_version_flag("--version", version_line(app.get_name()), "show the version and stop");
}

CommandLine parse_command_line(CLI::App& app, int argc, const char* const* argv) {
  apply_shared_rules(app);
  const std::string last_word = argc > 1 ? argv[argc - 1] : "";
  app.failure_message([&app, last_word](const CLI::App*, const CLI::Error& error) {
    return describe_failure(app, error, last_word);
  });
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    std::ostringstream out;
    std::ostringstream err;
    if (app.exit(error, out, err) != 0) {
      return {CommandLine::Outcome::refused, err.str()};
    }
    const bool version = dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr;
    return {version ? CommandLine::Outcome::version : CommandLine::Outcome::help, out.str()};
  }
  if (std::string problem = describe_extras(app); !problem.empty()) {
    return {CommandLine::Outcome::refused, problem};
  }
  return {};
}
