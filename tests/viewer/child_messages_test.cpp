#include "viewer/child_messages.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ChildMessages, LinesAreSplitCountedMadeSafeAndBounded) {
  ChildMessages messages;
  // Lines arrive in pieces that do not follow line ends.
  add_child_output(messages, "soiltemp: Ready.flg: cannot del");
  add_child_output(messages, "ete: Permission denied\nsoiltemp: Ready.flg: cannot delete: ");
  add_child_output(messages, "Permission denied\n\033[2Jbell\a\tend  \n\n");
  ASSERT_EQ(messages.lines.size(), 2u);
  EXPECT_EQ(said_line_text(messages.lines[0]),
            "soiltemp: Ready.flg: cannot delete: Permission denied (2 times)");
  // Escape sequences of the child never reach our terminal; blank lines count for nothing.
  EXPECT_EQ(messages.lines[1].text, "?[2Jbell? end");
  EXPECT_EQ(messages.latest, "?[2Jbell? end");

  // A repeat moves its line to the end of the latest ones.
  add_child_output(messages, "soiltemp: Ready.flg: cannot delete: Permission denied\n");
  const auto latest = latest_said_lines(messages, 1);
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_EQ(latest[0].count, 3);

  // However much comes, only so much is kept.
  add_child_output(messages, std::string(100000, 'x'));
  add_child_output(messages, "\n");
  EXPECT_EQ(messages.lines.back().text.size(), max_said_line_bytes);
  for (int i = 0; i < 1000; ++i) {
    add_child_output(messages, "line " + std::to_string(i) + "\n");
  }
  EXPECT_EQ(messages.lines.size(), max_said_lines);
  EXPECT_EQ(messages.lines_not_kept, 1000 - static_cast<int>(max_said_lines - 3));
  EXPECT_EQ(messages.latest, "line 999");

  // A last line without its line feed still counts at the end.
  add_child_output(messages, "no line feed");
  finish_child_output(messages);
  EXPECT_EQ(messages.latest, "no line feed");
}

}  // namespace
