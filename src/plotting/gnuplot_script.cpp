/*
 * Builds pieces of gnuplot script text; gnuplot_lines and script_start put their lines and the
 * output name through gnuplot_string.
 */
#include "plotting/gnuplot_script.hpp"

std::string gnuplot_string(std::string_view text) {
  std::string out = "'";
  out.reserve(text.size() + 2);
  for (const char c : text) {
    // Where char is signed, the bytes of a UTF-8 character such as ° are negative and would pass
    // the < 0x20 test, becoming spaces.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'') {
      out += "''";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string gnuplot_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    // Lines a and b become 'a'."\n".'b': the newline needs double quotes, as gnuplot does not
    // interpret \n inside single ones.
    out += (out.empty() ? "" : ".\"\\n\".") + gnuplot_string(line);
  }
  return out.empty() ? gnuplot_string("") : out;
}

std::string gnuplot_lines(std::string_view first, std::string_view second) {
  return gnuplot_lines({std::string(first), std::string(second)});
}

std::string script_start(const ScriptStart& start) {
  const std::string script = start.output.substr(0, start.output.rfind('.')) + ".gp";
  // The comment names only the project's own file names, never a user's
  // text: gnuplot substitutes backquotes before it sees a comment.
  return "# " + start.what + ": redraw with  gnuplot " + script + "\nset encoding utf8\n" +
         "set terminal " + start.terminal + "\nset output " + gnuplot_string(start.output) + "\n";
}
