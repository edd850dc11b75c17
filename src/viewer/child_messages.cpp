/*
 * Turns output that arrives in arbitrary pieces into counted lines. Bytes collect in partial until
 * a line feed comes; the finished line is then cleaned, compared with the lines already kept and
 * counted. State lives only in the caller's ChildMessages, so one object must see a child's pieces
 * in order, and finish_child_output belongs after the last one.
 */
#include "viewer/child_messages.hpp"

#include <algorithm>

namespace {

// Makes a line safe to print on a terminal: no escape sequences or other
// control characters of the child's reach our screen.
std::string printable(std::string_view line) {
  std::string text;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      text += ' ';
    } else if (byte < 0x20 || byte == 0x7f) {
      text += '?';
    } else {
      text += c;
    }
  }
  const auto end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

void add_line(ChildMessages& messages, std::string_view raw) {
  std::string text = printable(raw);
  // A blank line leaves no trace: neither lines_seen nor latest changes.
  if (text.empty()) {
    return;
  }
  ++messages.lines_seen;
  messages.latest = text;
  const auto same = std::find_if(messages.lines.begin(), messages.lines.end(),
                                 [&](const SaidLine& line) { return line.text == text; });
  if (same != messages.lines.end()) {
    ++same->count;
    // lines_seen has just grown, so no two kept lines share a last_seen and the later sort meets
    // no ties.
    same->last_seen = messages.lines_seen;
  } else if (messages.lines.size() < max_said_lines) {
    messages.lines.push_back({std::move(text), 1, messages.lines_seen});
  } else {
    // A repeat of a line that was not kept is counted here again, as nothing remembers its text.
    ++messages.lines_not_kept;
  }
}

}  // namespace

void add_child_output(ChildMessages& messages, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto newline = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, newline);
    // Only the first max_said_line_bytes of a line are kept.
    const std::size_t room =
        max_said_line_bytes - std::min(max_said_line_bytes, messages.partial.size());
    // With 290 bytes held, a piece of 50 adds 10; the other 40 are dropped, yet its line feed
    // still ends the line.
    messages.partial.append(piece.substr(0, std::min(room, piece.size())));
    if (newline == std::string_view::npos) {
      return;
    }
    add_line(messages, messages.partial);
    messages.partial.clear();
    bytes.remove_prefix(newline + 1);
  }
}

void finish_child_output(ChildMessages& messages) {
  if (!messages.partial.empty()) {
    add_line(messages, messages.partial);
    messages.partial.clear();
  }
}

std::string said_line_text(const SaidLine& line) {
  return line.count > 1 ? line.text + " (" + std::to_string(line.count) + " times)" : line.text;
}

std::vector<SaidLine> latest_said_lines(const ChildMessages& messages, std::size_t count) {
  std::vector<SaidLine> lines = messages.lines;
  std::sort(lines.begin(), lines.end(),
            [](const SaidLine& a, const SaidLine& b) { return a.last_seen < b.last_seen; });
  if (lines.size() > count) {
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
  }
  return lines;
}
