#include "framework/console/frame.h"

#include <algorithm>

#include "framework/console/cp437.h"

namespace fw {

namespace {

constexpr uint8_t kVisibleAttributes = kAttrReverse | kAttrUnderline | kAttrHigh | kAttrBlink;
const char kHideCursor[] = "\x1b[?25l";
const char kShowCursor[] = "\x1b[?25h";
const char kPlain[] = "\x1b[0m";
const char kEraseLine[] = "\x1b[K";
const char kEraseBelow[] = "\x1b[J";

// A cell as the terminal is to show it: non-display hides the character but
// keeps a reversed or underlined field visible as such.
Cell visible(Cell cell) {
  if (cell.attr & kAttrNonDisplay) cell.ch = ' ';
  if (cell.ch == 0) cell.ch = ' ';
  cell.attr &= kVisibleAttributes;
  return cell;
}

std::string sgr(uint8_t attr) {
  std::string text = "\x1b[0";
  if (attr & kAttrHigh) text += ";1";
  if (attr & kAttrUnderline) text += ";4";
  if (attr & kAttrBlink) text += ";5";
  if (attr & kAttrReverse) text += ";7";
  return text + "m";
}

// Appends cells, sending attribute changes only where they change.
class CellWriter {
 public:
  explicit CellWriter(std::string* out) : out_(out) {}
  void put(Cell cell) {
    if (cell.attr != attr_) {
      out_->append(sgr(cell.attr));
      attr_ = cell.attr;
    }
    out_->append(cp437_glyph(cell.ch));
  }
  // After this, the next put sends its attributes again.
  void plain() {
    out_->append(kPlain);
    attr_ = kAttrNone;
  }

 private:
  std::string* out_;
  uint8_t attr_ = kAttrNone;
};

bool is_plain_blank(Cell cell) { return cell.ch == ' ' && cell.attr == kAttrNone; }

// A cursor placed off the screen (or below the rows shown) stays at its edge.
std::string screen_cursor(const ScreenBuffer& screen, int rows) {
  return cursor_to(std::clamp(screen.cursor_row, 1, rows), std::clamp(screen.cursor_column, 1, kScreenColumns));
}

}  // namespace

std::string cursor_to(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string render_frame(const ScreenBuffer& screen, bool clear_below, int rows) {
  rows = std::clamp(rows, 1, kScreenRows);
  std::string out = kHideCursor;
  CellWriter writer(&out);
  writer.plain();
  for (int row = 1; row <= rows; ++row) {
    // Erasing before writing: erasing after the 80th column would take the
    // last character with it on an 80-column terminal.
    out += cursor_to(row, 1);
    writer.plain();
    out += kEraseLine;
    int last = kScreenColumns;
    while (last > 0 && is_plain_blank(visible(screen.at(row, last)))) --last;
    for (int column = 1; column <= last; ++column) writer.put(visible(screen.at(row, column)));
  }
  writer.plain();
  if (clear_below) out += cursor_to(rows + 1, 1) + kEraseBelow;
  out += screen_cursor(screen, rows);
  out += kShowCursor;
  return out;
}

std::string render_changes(const ScreenBuffer& before, const ScreenBuffer& after, int rows) {
  rows = std::clamp(rows, 1, kScreenRows);
  std::string out;
  CellWriter writer(&out);
  bool changed = false;
  for (int row = 1; row <= rows; ++row) {
    int next_column = 0;  // where the terminal's cursor stands after the last cell sent
    for (int column = 1; column <= kScreenColumns; ++column) {
      Cell cell = visible(after.at(row, column));
      if (cell == visible(before.at(row, column))) continue;
      if (!changed) {
        out += kHideCursor;
        writer.plain();
        changed = true;
      }
      if (column != next_column) out += cursor_to(row, column);
      writer.put(cell);
      next_column = column + 1;
    }
  }
  if (changed) writer.plain();
  out += screen_cursor(after, rows);
  if (changed) out += kShowCursor;
  return out;
}

std::string plain_line(std::string_view cp437_text) {
  size_t end = cp437_text.find_last_not_of(std::string_view(" \0", 2));
  std::string line;
  if (end != std::string_view::npos) append_cp437(cp437_text.substr(0, end + 1), &line);
  return line + "\n";
}

std::string plain_screen(const ScreenBuffer& screen) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string bytes;
    for (int column = 1; column <= kScreenColumns; ++column)
      bytes += static_cast<char>(visible(screen.at(row, column)).ch);
    text += plain_line(bytes);
  }
  return text;
}

}  // namespace fw
