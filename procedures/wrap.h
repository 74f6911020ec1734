// Text broken into lines at blanks for a terminal of a given width.
#pragma once

#include <string>
#include <string_view>

namespace procedures {

// The text with each of its lines broken at blanks into lines of at most
// `columns` characters. A word (a number, a path) is never split: one
// longer than the width stands alone on its line. The blanks where a line
// is broken go; other blanks stay. `columns` of 0 breaks nothing.
std::string wrap_words(std::string_view text, int columns);

// The width taken for a terminal that tells none (a serial line, some
// terminal programs): the PC screen's.
constexpr int kUnknownWidth = 80;

// The width of the terminal on `fd`, kUnknownWidth when it tells none; 0
// when it is not a terminal (output to a pipe or a file, a log, is never
// broken).
int terminal_columns(int fd);

}  // namespace procedures
