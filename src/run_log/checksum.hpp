// A file's size and SHA-256 sum, read in pieces so that a year of hourly
// records costs no more memory than a short one.
#pragma once

#include <cstdint>
#include <string>

struct FileFacts {
  std::uintmax_t bytes = 0;
  std::string sha256;  // 64 lowercase hexadecimal digits
};

// The facts of the file at path; error is "" or one line naming the file
// and the reason it could not be read.
FileFacts file_facts(const std::string& path, std::string& error);
