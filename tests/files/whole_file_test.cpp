/*
 * Writes a small file and reads it back, then provokes one failure at creation and one at writing;
 * an empty result means success, otherwise it is the path followed by the reason.
 */
#include "files/whole_file.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(WholeFile, WritesTheTextOrSaysWhyNot) {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "/soiltemp-whole-file.txt";
  EXPECT_EQ(write_whole_file(path, "a,b\n1,2\n", 0664), "");
  // Binary mode keeps line endings untranslated, so the comparison sees the bytes as stored.
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a,b\n1,2\n");
  std::remove(path.c_str());

  struct FailCase {
    std::string path;
    const char* error;
  };
  // Linux's /dev/full opens normally but refuses written data with ENOSPC, which gets past
  // creation to the write error.
  const FailCase cases[] = {
      {dir + "/no-such-dir/x.csv", ": cannot create: No such file or directory"},
      {"/dev/full", ": cannot write: No space left on device"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_whole_file(c.path, "text", 0664), c.path + c.error);
  }
}

}  // namespace
