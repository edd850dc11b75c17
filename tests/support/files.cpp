/*
 * Gives tests a scratch directory tied to an object's lifetime, plus byte-exact whole-file reading
 * and writing and a splitter for text.
 */
#include "support/files.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "soiltemp-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern then holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary directory");
  }
  path = pattern;
}

TempDir::~TempDir() {
  // The error_code overloads keep failed clean-up from throwing out of the destructor.
  std::error_code ignored;
  // A test may have taken away the right to write into it.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path, ignored);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  // "a,,b," gives "a", "", "b"; empty text gives no pieces.
  while (std::getline(in, part, separator)) {
    parts.push_back(part);
  }
  return parts;
}
