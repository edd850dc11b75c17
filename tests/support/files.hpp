// Files for a test: a temporary directory that cleans up after itself, and
// whole files read and written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh, empty directory under the system's temporary directory, removed
// again when the object goes.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
  std::filesystem::path path;
};

// The whole content of a file ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);

// The pieces of text between separators (no empty piece after a final one).
std::vector<std::string> split(const std::string& text, char separator);

// Writes text into a file, replacing it.
void write_file(const std::filesystem::path& path, const std::string& text);
