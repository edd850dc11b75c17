#include "lab/run_arguments.hpp"

#include <set>

#include "command_line/checks.hpp"

void add_dir_option(CLI::App& command, std::string& dir) {
  command.add_option("--dir", dir, dir_option_help)
      ->type_name("PATH")
      ->check(not_empty("a directory path"));
}

namespace {

// The row's option on command, keeping its words in arguments.
CLI::Option* declare(CLI::App& command, const RunOption& row, RunArguments& arguments) {
  const std::string name = "--" + row.name;
  if (std::holds_alternative<bool RunOptions::*>(row.target)) {
    return command.add_flag(name, arguments.flags[row.name], row.help);
  }
  if (is_list(row)) {
    return command.add_option(name, arguments.lists[row.name], row.help)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
  return command.add_option(name, arguments.words[row.name], row.help);
}

}  // namespace

void add_run_options(CLI::App& command, RunArguments& arguments) {
  for (const RunOption& row : run_option_table()) {
    CLI::Option* option = declare(command, row, arguments);
    if (!row.value_name.empty()) option->type_name(row.value_name);
    if (row.show_default) option->default_str(default_word(row));
    // The check here too, so that --help and a missing value name what the
    // option accepts; the reader checks the value again, in the same words.
    if (row.check) option->check(row.check());
  }
  // A group's options exclude each other: --help says so (the reader refuses
  // the second in the same words as CLI11's refusal).
  for (const RunOption& row : run_option_table()) {
    for (const RunOption& other : run_option_table()) {
      if (!row.group.empty() && other.group == row.group && &other != &row) {
        command.get_option("--" + row.name)->excludes(command.get_option("--" + other.name));
      }
    }
  }
}

CaseReader read_run_arguments(const CLI::App& command) {
  CaseReader reader(CaseReader::Scope::command_line);
  std::set<const CLI::Option*> read;
  for (const CLI::Option* option : command.parse_order()) {
    const std::string name = option->get_name().substr(2);
    // A list's words all at once, as "--layer A B" gives two in one go.
    if (run_option(name) == nullptr || !read.insert(option).second) continue;
    for (const std::string& word : option->results()) {
      reader.read(name, word);
    }
  }
  return reader;
}
