// Writing a whole file, or all of a text to a descriptor, so that a short
// write or an interrupted one is never taken for the end.
#pragma once

#include <string>
#include <string_view>

// Writes all of text to fd, again after a signal interrupts it (EINTR).
// Returns 0, or the errno value of the failure (EIO when nothing was written).
int write_all(int fd, std::string_view text);

// Creates or truncates path with the permission bits mode (less the umask)
// and writes text into it. Returns "" on success, otherwise one line naming
// the file and the reason: "<path>: cannot create|write|close: <reason>".
std::string write_whole_file(const std::string& path, const std::string& text, unsigned mode);
