// Text written into a gnuplot script is inert: gnuplot itself reads each
// hostile text back as written (control characters as spaces), and nothing
// it tries to run runs.
#include "plotting/gnuplot_script.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "plotting/gnuplot_pipe.hpp"
#include "support/files.hpp"

namespace {

namespace fs = std::filesystem;

// Each tries to run `touch PWNED` another way, or to end the string or the
// command early.
const std::vector<std::string> hostile_texts = {
    "plain",
    "it's a 'quote'",
    "back`touch PWNED`quote",
    "a\"; system(\"touch PWNED\"); print \"b",
    "a'; system('touch PWNED'); print 'b",
    "macro @PWNED and $HOME and \\n and \\\\ and {braces}_^&~",
    "new\nline; system('touch PWNED')",
    "tab\tcarriage\rescape\x1b[2Jdelete\x7f",
    "UTF-8: κ, °C, ±, ≤, 10⁵⁸, Lund Östra",
};

// What gnuplot shows of text: control characters as spaces.
std::string as_shown(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    c = byte < 0x20 || byte == 0x7f ? ' ' : c;
  }
  return text;
}

TEST(GnuplotString, GnuplotReadsEveryTextBackAsWrittenAndRunsNothing) {
  for (const std::string& text : hostile_texts) {
    SCOPED_TRACE(text);
    const TempDir tmp;
    write_file(tmp / "t.gp", "set print 'out.txt'\nprint " + gnuplot_string(text) + "\nprint " +
                                 gnuplot_lines(text, text) + "\n");
    EXPECT_EQ(run_gnuplot_script(tmp.path, "t.gp", std::chrono::seconds{30}), "");
    EXPECT_EQ(read_file(tmp / "out.txt"),
              as_shown(text) + "\n" + as_shown(text) + "\n" + as_shown(text) + "\n");
    EXPECT_FALSE(fs::exists(tmp / "PWNED"));
  }
}

// The picture lands under its own name, however odd.
TEST(ScriptStart, WritesThePictureUnderItsNameAsGiven) {
  const TempDir tmp;
  const std::string name = "it's `touch PWNED` @x.png";
  write_file(tmp / "t.gp",
             script_start({"A test", "pngcairo size 200,100", name}) + "plot x\nset output\n");
  EXPECT_EQ(run_gnuplot_script(tmp.path, "t.gp", std::chrono::seconds{30}), "");
  EXPECT_EQ(read_file(tmp / name).rfind("\x89PNG", 0), 0u);
  EXPECT_FALSE(fs::exists(tmp / "PWNED"));
}

}  // namespace
