// The pinned default run (data/default_run.golden): named sections of lines,
// each "[name]" followed by its lines, after a header of "#" comments.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

using GoldenSections = std::map<std::string, std::vector<std::string>>;

// Reads the sections of the golden file at path; empty when it cannot be read.
inline GoldenSections read_golden_file(const std::string& path) {
  GoldenSections sections;
  std::ifstream in(path);
  std::string name;
  for (std::string line; std::getline(in, line);) {
    if (name.empty() && line.starts_with('#')) continue;
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      name = line.substr(1, line.size() - 2);
      sections[name];
    } else if (!name.empty()) {
      sections[name].push_back(line);
    }
  }
  return sections;
}

// A section's lines as a file holding them, each ended by a line feed.
inline std::string golden_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + '\n';
  return text;
}
