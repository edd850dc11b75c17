/*
 * Loads a file into one string and lets it through only if it is UTF-8 text. Failures to open or
 * read and binary content both end in an InputError naming the path, so callers need no check of
 * their own.
 */
#include "field/text_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "field/record.hpp"

namespace {

// Bytes of the UTF-8 character that starts with lead, 0 for a byte no
// character starts with.
int utf8_length(unsigned char lead) {
  // 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 would start overlong forms, and 0xF5
  // upwards lies beyond Unicode; all get 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Where text stops being text (a control character other than a tab or a
// line end, or bytes that are not UTF-8), or npos.
std::size_t first_binary_byte(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const bool control = lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r';
    const int length = control ? 0 : utf8_length(lead);
    // The second test catches a character cut off by the end of the text, before the loop below
    // reads its bytes.
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
      return at;
    }
    for (int k = 1; k < length; ++k) {
      // Continuation bytes have 10 as their top two bits.
      if ((static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) {
        return at;
      }
    }
    at += static_cast<std::size_t>(length);
  }
  return std::string::npos;
}

}  // namespace

std::string read_text_file(const std::string& path) {
  std::error_code ignored;
  // Asked first, since opening a directory as a stream can succeed on some systems. An error here
  // is left for the open to report.
  if (std::filesystem::is_directory(path, ignored)) {
    throw InputError(path + ": cannot read: it is a directory");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw InputError(path + ": cannot read: " + std::strerror(errno));
  }
  std::ostringstream content;
  content << in.rdbuf();
  // An empty file sets the fail bit of content, not of in, and gives "".
  if (in.bad()) {
    throw InputError(path + ": cannot read: " + std::strerror(errno));
  }
  std::string text = std::move(content).str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
    text.erase(0, 3);
  }
  if (const std::size_t at = first_binary_byte(text); at != std::string::npos) {
    // One more than the line ends before the byte, so lines count from 1.
    const auto line = 1 + static_cast<std::size_t>(
                              std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    throw InputError(place_message(path, line, 0,
                                   "not a text file (binary data; a record is CSV text or "
                                   "USCRN hourly02 text)"));
  }
  return text;
}
