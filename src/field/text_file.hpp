// A data file read whole, as text: refused when it cannot be read or is not
// text at all.
#pragma once

#include <string>

// The content of path without a UTF-8 byte-order mark. Throws InputError
// naming the file when it is missing or unreadable, or holds binary data (a
// NUL byte or bytes that are not UTF-8), with the line where that starts.
std::string read_text_file(const std::string& path);
