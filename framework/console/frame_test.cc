/*
 * Replays the bytes of render_frame and render_changes on a small terminal model, then compares
 * its grid and cursor with the ScreenBuffer they came from, so these tests check what an operator
 * would see and not exact byte strings. For changes, a full frame first brings the terminal to the
 * old screen, because a difference makes sense only on top of it. expected() says, apart from the
 * renderer, how a cell should look. The glyph table and the plain text functions are checked by
 * their return values.
 */
#include "framework/console/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/console/cp437.h"

namespace fw {
namespace {

// Just enough of a VT100 to replay what the console writes: cursor
// placement, erasing, SGR attributes and UTF-8 text. Any other control byte
// or sequence fails the test, so nothing slips through unnoticed.
class MiniTerminal {
 public:
  explicit MiniTerminal(int rows = kScreenRows) : rows_(rows), grid_(rows, std::vector<Shown>(kScreenColumns)) {}

  // The defaults are an erased cell: erasing stores Shown{}, whatever attributes are in force.
  struct Shown {
    std::string glyph = " ";
    uint8_t attr = kAttrNone;
  };

  // Reversed, so that a leftover differs from an erased cell in both glyph and attribute.
  void fill(const std::string& glyph) {
    for (auto& row : grid_)
      for (auto& cell : row) cell = Shown{glyph, kAttrReverse};
  }

  // Cells, cursor and attributes carry over between calls, so a frame and then its changes can be
  // replayed in turn. A sequence cut off at the end of one call is a failure.
  void replay(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char byte = bytes[i];
      if (byte == 0x1b) {
        i = sequence(bytes, i);
      } else if (byte < 0x20 || byte == 0x7f) {
        ADD_FAILURE() << "control byte " << int(byte) << " at " << i;
        ++i;
      } else {
        const size_t length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
        put(bytes.substr(i, length));
        i += length;
      }
    }
  }

  const Shown& at(int row, int column) const { return grid_[row - 1][column - 1]; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  int glyphs_written() const { return glyphs_written_; }

 private:
  // Takes the sequence whose ESC is at start and returns where replay goes on. The failure paths
  // also return more than start, so replay ends on broken input too.
  size_t sequence(const std::string& bytes, size_t start) {
    if (start + 1 >= bytes.size() || bytes[start + 1] != '[') {
      ADD_FAILURE() << "not a CSI sequence at " << start;
      return start + 1;
    }
    size_t end = start + 2;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3f) ++end;
    if (end == bytes.size()) {
      ADD_FAILURE() << "unfinished sequence at " << start;
      return end;
    }
    const std::string parameters = bytes.substr(start + 2, end - start - 2);
    const char final_byte = bytes[end];
    std::vector<int> numbers;
    // Private parameters such as "?25" are matched as text below; std::stoi would throw on the
    // "?".
    if (parameters.empty() || parameters[0] != '?') {
      size_t p = 0;
      // With `<=`, an empty string still yields one 0, so ESC [ m resets like ESC [ 0 m. "12;40"
      // gives 12 at p = 0 and 40 at p = 3, then p = 6 ends the loop.
      while (p <= parameters.size()) {
        size_t semicolon = parameters.find(';', p);
        if (semicolon == std::string::npos) semicolon = parameters.size();
        numbers.push_back(semicolon == p ? 0 : std::stoi(parameters.substr(p, semicolon - p)));
        p = semicolon + 1;
      }
    }
    if (parameters == "?25" && final_byte == 'l') {
      cursor_visible_ = false;
    } else if (parameters == "?25" && final_byte == 'h') {
      cursor_visible_ = true;
    } else if (final_byte == 'H') {
      // A missing or zero number counts as 1, and a move past the edge lands on the edge: row 25
      // of a 24-row terminal becomes 24. WritesOnlyTheRowsTheWindowShows relies on this to notice
      // output meant for row 25.
      row_ = std::clamp(numbers.size() > 0 && numbers[0] ? numbers[0] : 1, 1, rows_);
      column_ = std::clamp(numbers.size() > 1 && numbers[1] ? numbers[1] : 1, 1, kScreenColumns);
    } else if (final_byte == 'K' && parameters.empty()) {
      for (int c = column_; c <= kScreenColumns; ++c) grid_[row_ - 1][c - 1] = Shown{};
    } else if (final_byte == 'J' && parameters.empty()) {
      for (int c = column_; c <= kScreenColumns; ++c) grid_[row_ - 1][c - 1] = Shown{};
      for (int r = row_ + 1; r <= rows_; ++r) grid_[r - 1].assign(kScreenColumns, Shown{});
    } else if (final_byte == 'm') {
      // Codes add up until a 0: "0;1;7" leaves just high and reverse set, whatever was set before.
      for (int n : numbers) {
        if (n == 0)
          attr_ = kAttrNone;
        else if (n == 1)
          attr_ |= kAttrHigh;
        else if (n == 4)
          attr_ |= kAttrUnderline;
        else if (n == 5)
          attr_ |= kAttrBlink;
        else if (n == 7)
          attr_ |= kAttrReverse;
        else
          ADD_FAILURE() << "SGR " << n;
      }
    } else {
      ADD_FAILURE() << "unexpected sequence ESC [" << parameters << final_byte;
    }
    return end + 1;
  }

  void put(const std::string& glyph) {
    // Blanks count when they are written, but not when they come from erasing.
    ++glyphs_written_;
    // No wrap: the console never writes past column 80.
    if (column_ > kScreenColumns) {
      ADD_FAILURE() << "written past column 80 on row " << row_;
      return;
    }
    grid_[row_ - 1][column_ - 1] = Shown{glyph, attr_};
    // After column 80 the cursor is parked at 81: a further glyph fails the check above until a
    // cursor move brings it back.
    if (column_ < kScreenColumns)
      ++column_;
    else
      column_ = kScreenColumns + 1;
  }

  int rows_;
  std::vector<std::vector<Shown>> grid_;
  int row_ = 1;
  int column_ = 1;
  uint8_t attr_ = kAttrNone;
  bool cursor_visible_ = true;
  int glyphs_written_ = 0;
};

// What the operator should see in a cell of the screen.
MiniTerminal::Shown expected(const ScreenBuffer& screen, int row, int column) {
  // Non-display blanks the glyph but keeps the other attributes, so a hidden reversed field must
  // still show as a bar. Byte 0x00 needs no case, as its glyph is a blank.
  const Cell cell = screen.at(row, column);
  const bool hidden = cell.attr & kAttrNonDisplay;
  return {hidden ? " " : std::string(cp437_glyph(cell.ch)), static_cast<uint8_t>(cell.attr & ~kAttrNonDisplay)};
}

// Needs a terminal of at least kScreenRows rows and a screen whose cursor lies on it, since the
// cursor is compared unclamped. A failed ASSERT leaves this function only; the calling test goes
// on.
void expect_shows(const MiniTerminal& terminal, const ScreenBuffer& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const auto want = expected(screen, row, column);
      const auto& got = terminal.at(row, column);
      ASSERT_EQ(got.glyph, want.glyph) << "row " << row << " column " << column;
      // A blank without attributes may come from erasing; attributes count
      // wherever they are visible.
      ASSERT_EQ(got.attr, want.attr) << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(terminal.cursor_row(), screen.cursor_row);
  EXPECT_EQ(terminal.cursor_column(), screen.cursor_column);
  EXPECT_TRUE(terminal.cursor_visible());
}

// Tests below rely on these positions: the edits in RenderChanges, the "BLINK" row and the line
// indices of the plain text test.
ScreenBuffer sample() {
  ScreenBuffer screen;
  screen.put(1, 1, "PLAIN");
  screen.put(2, 1, "REVERSE", kAttrReverse);
  screen.put(3, 1, "UNDER", kAttrUnderline);
  screen.put(4, 1, "HIGH", kAttrHigh);
  screen.put(5, 1, "BLINK", kAttrBlink);
  screen.put(6, 1, "HIDDEN", kAttrNonDisplay);
  screen.put(7, 1, "hidden bar", kAttrNonDisplay | kAttrReverse);
  screen.put(8, 1, "ALL", kAttrReverse | kAttrUnderline | kAttrHigh | kAttrBlink);
  screen.put(9, 78, "RUNS ON");  // into row 10
  screen.put(11, 5, "\xb0\xb1\xb2\xdb \xc9\xcd\xbb \x81\xe1\x9c");
  // The explicit length keeps the leading NUL, which would otherwise end the text at once.
  screen.put(12, 1, std::string("\x00\x01\x07\x0a\x0d\x1b\x7f", 7));
  screen.put(25, 71, "LAST CELLS");
  screen.put(13, 1, "   ", kAttrUnderline);  // blanks that show as an underline
  screen.cursor_row = 14;
  screen.cursor_column = 33;
  return screen;
}

ScreenBuffer every_byte() {
  ScreenBuffer screen;
  // Byte 79 lands in row 1, column 80, byte 80 in row 2, column 1, and byte 255 in row 4, column
  // 16.
  for (int byte = 0; byte < 256; ++byte)
    screen.at(1 + byte / kScreenColumns, 1 + byte % kScreenColumns) = Cell{static_cast<uint8_t>(byte), kAttrNone};
  return screen;
}

TEST(RenderFrame, ShowsEveryCellWithItsAttributesAndTheCursor) {
  for (const ScreenBuffer& screen : {sample(), every_byte(), ScreenBuffer{}}) {
    MiniTerminal terminal;
    terminal.fill("#");  // whatever the terminal showed before
    terminal.replay(render_frame(screen, false));
    expect_shows(terminal, screen);
  }
}

TEST(RenderFrame, ClearsBelowTheScreenOnlyWhenAsked) {
  for (bool clear_below : {false, true}) {
    // Five rows more than the screen; the first and the last of them are checked, so clearing must
    // start right under row 25 and reach the bottom.
    MiniTerminal terminal(kScreenRows + 5);
    terminal.fill("#");
    terminal.replay(render_frame(sample(), clear_below));
    expect_shows(terminal, sample());
    EXPECT_EQ(terminal.at(kScreenRows + 1, 1).glyph, clear_below ? " " : "#");
    EXPECT_EQ(terminal.at(kScreenRows + 5, 80).glyph, clear_below ? " " : "#");
  }
}

// In a window of 24 lines nothing is written for row 25: a move there would
// land on line 24 and overwrite it.
TEST(RenderFrame, WritesOnlyTheRowsTheWindowShows) {
  ScreenBuffer screen;
  screen.put(24, 1, "ROW24");
  screen.put(25, 1, "ROW25");
  screen.cursor_row = 25;
  MiniTerminal terminal(kScreenRows - 1);
  terminal.replay(render_frame(screen, false, kScreenRows - 1));
  EXPECT_EQ(terminal.at(24, 4).glyph, "2");
  EXPECT_EQ(terminal.at(24, 5).glyph, "4");
  EXPECT_EQ(terminal.cursor_row(), kScreenRows - 1);
  ScreenBuffer after = screen;
  after.put(25, 1, "OTHER");
  after.put(23, 1, "NEW23");
  terminal.replay(render_changes(screen, after, kScreenRows - 1));
  EXPECT_EQ(terminal.at(23, 1).glyph, "N");
  EXPECT_EQ(terminal.at(24, 1).glyph, "R");
  EXPECT_EQ(terminal.at(24, 5).glyph, "4");
}

TEST(RenderFrame, CursorOffTheScreenStaysAtItsEdge) {
  ScreenBuffer screen;
  screen.cursor_row = 40;
  screen.cursor_column = 0;
  MiniTerminal terminal;
  terminal.replay(render_frame(screen, false));
  EXPECT_EQ(terminal.cursor_row(), kScreenRows);
  EXPECT_EQ(terminal.cursor_column(), 1);
}

// Some cases change no character, just an attribute or the cursor; others hide or show a field, or
// leave gaps that need a cursor move. For "cursor only" no cell differs, so render_changes sends
// just the move.
TEST(RenderChanges, BringsTheTerminalFromOneScreenToTheNext) {
  struct Change {
    const char* name;
    void (*edit)(ScreenBuffer*);
  };
  // clang-format off
  const Change changes[] = {
      {"one character", [](ScreenBuffer* s) { s->put(1, 2, "x"); }},
      {"attribute only", [](ScreenBuffer* s) { s->at(1, 1).attr = kAttrReverse; }},
      {"attribute off", [](ScreenBuffer* s) { s->at(2, 1).attr = kAttrNone; }},
      {"hidden field shown", [](ScreenBuffer* s) { s->at(6, 1).attr = kAttrNone; }},
      {"field hidden", [](ScreenBuffer* s) { s->at(1, 3).attr = kAttrNonDisplay; }},
      {"last cell", [](ScreenBuffer* s) { s->put(25, 80, "!"); }},
      {"rows cleared", [](ScreenBuffer* s) { s->clear_rows(24, 2); }},
      {"separate places", [](ScreenBuffer* s) { s->put(3, 10, "a"); s->put(3, 20, "b"); s->put(20, 1, "c"); }},
      {"cursor only", [](ScreenBuffer* s) { s->cursor_row = 2; s->cursor_column = 80; }},
  };
  // clang-format on
  for (const Change& change : changes) {
    ScreenBuffer before = sample(), after = sample();
    change.edit(&after);
    MiniTerminal terminal;
    terminal.replay(render_frame(before, false));
    terminal.replay(render_changes(before, after));
    SCOPED_TRACE(change.name);
    expect_shows(terminal, after);
  }
}

TEST(RenderChanges, SendsOnlyTheCellsThatChanged) {
  ScreenBuffer before = sample(), after = sample();
  MiniTerminal terminal;
  terminal.replay(render_frame(before, false));
  // The counter runs on through later replays, so the frame's own glyphs are the base to measure
  // from.
  const int after_frame = terminal.glyphs_written();
  terminal.replay(render_changes(before, after));
  EXPECT_EQ(terminal.glyphs_written(), after_frame);
  after.put(5, 3, "IX", kAttrBlink);
  terminal.replay(render_changes(before, after));
  EXPECT_EQ(terminal.glyphs_written(), after_frame + 1);  // "I" of BLINK stays, "N" becomes "X"
}

TEST(Cp437, GlyphsOfThePcCharacterSet) {
  const struct {
    uint8_t byte;
    const char* utf8;
  } glyphs[] = {{0x00, " "},      {0x01, "\u263a"}, {0x07, "\u2022"}, {0x0a, "\u25d9"}, {0x1b, "\u2190"},
                {0x20, " "},      {0x41, "A"},      {0x7e, "~"},      {0x7f, "\u2302"}, {0x80, "\u00c7"},
                {0x9c, "\u00a3"}, {0xb0, "\u2591"}, {0xc9, "\u2554"}, {0xdb, "\u2588"}, {0xe1, "\u00df"},
                {0xfe, "\u25a0"}, {0xff, "\u00a0"}};
  for (const auto& glyph : glyphs) EXPECT_EQ(cp437_glyph(glyph.byte), glyph.utf8) << int(glyph.byte);
}

TEST(Cp437, EveryByteIsOneVisibleCharacter) {
  // An int, because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view glyph = cp437_glyph(static_cast<uint8_t>(byte));
    // ASSERT, since glyph[0] below needs a byte to read.
    ASSERT_FALSE(glyph.empty()) << byte;
    const unsigned char lead = glyph[0];
    const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    EXPECT_EQ(glyph.size(), length) << byte;
    EXPECT_FALSE(lead < 0x20 || lead == 0x7f) << byte;
    // C1 controls (U+0080 to U+009F) are not glyphs either.
    EXPECT_FALSE(lead == 0xc2 && static_cast<unsigned char>(glyph[1]) < 0xa0) << byte;
  }
}

TEST(PlainText, LinesAreTrimmedAndDrawnAsGlyphs) {
  EXPECT_EQ(plain_line("  HALT  "), "  HALT\n");
  EXPECT_EQ(plain_line(std::string("ab \0 ", 5)), "ab\n");
  EXPECT_EQ(plain_line("   "), "\n");
  EXPECT_EQ(plain_line(std::string("\x01\x1b\r\xb0", 4)), "\u263a\u2190\u266a\u2591\n");
}

TEST(PlainText, ScreenIsTwentyFiveLinesWithHiddenFieldsBlank) {
  const std::string text = plain_screen(sample());
  std::vector<std::string> lines;
  size_t start = 0;
  // Text behind the last line break would leave start short of text.size() and fail the next
  // check.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size());
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "PLAIN");
  EXPECT_EQ(lines[1], "REVERSE");
  EXPECT_EQ(lines[5], "");
  // Plain text carries no attributes, so the reversed bar of row 7 is just blanks, which are
  // trimmed.
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[8], std::string(77, ' ') + "RUN");
  EXPECT_EQ(lines[9], "S ON");
  EXPECT_EQ(lines[24], std::string(70, ' ') + "LAST CELLS");
  // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control bytes
  // without the cast.
  for (char c : text) EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f);
}

}  // namespace
}  // namespace fw
