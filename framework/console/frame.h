// What the console writes for a screen: VT100/ANSI byte strings for a
// terminal, plain text lines for line mode. Both draw every byte as its
// CP437 glyph, so a screen never sends a control byte of its own.
#pragma once

#include <string>
#include <string_view>

#include "framework/console/screen_buffer.h"

namespace fw {

// The whole screen at the top-left of the terminal, the cursor last. With
// clear_below, the lines under row 25 are blanked too (a taller window).
// `rows`: the screen's rows that the window shows (24 in a window of 24
// lines, whose screens leave row 25 empty); nothing is written below them.
std::string render_frame(const ScreenBuffer& screen, bool clear_below, int rows = kScreenRows);

// Only the cells that differ between what the terminal shows (before) and
// the new screen (after), in its first `rows` rows, then the cursor.
std::string render_changes(const ScreenBuffer& before, const ScreenBuffer& after, int rows = kScreenRows);

// Moves the cursor (1-based).
std::string cursor_to(int row, int column);

// One line of text as the operator sees it: CP437 bytes as UTF-8, trailing
// blanks cut, ending in "\n".
std::string plain_line(std::string_view cp437_text);

// The 25 rows of a screen as plain lines; non-display cells are blank.
std::string plain_screen(const ScreenBuffer& screen);

}  // namespace fw
