// Writing gnuplot scripts: how every script starts, and the one way text
// goes into one. gnuplot runs `...` as a shell command and expands @name
// on any line it reads, except inside single quotes; so every title, label,
// legend and file name is written through gnuplot_string, whatever it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// text as a single-quoted gnuplot string that shows it as written and can
// do nothing else: a quote doubled, and each control character (a newline
// would end the command) shown as a space. UTF-8 is kept.
std::string gnuplot_string(std::string_view text);

// Lines of text as one gnuplot string expression: each line a
// gnuplot_string, joined by newlines that gnuplot makes itself.
std::string gnuplot_lines(const std::vector<std::string>& lines);
std::string gnuplot_lines(std::string_view first, std::string_view second);

// What a script draws and where.
struct ScriptStart {
  std::string what;      // "The stability map": its first comment line
  std::string terminal;  // "pngcairo size 1000,720 font 'sans,11'"
  std::string output;    // the picture's file name, relative to the script
};

// The first lines of a script: what it draws and how to draw it again
// ("gnuplot NAME.gp" beside the picture), UTF-8 text, the terminal and the
// output.
std::string script_start(const ScriptStart& start);
