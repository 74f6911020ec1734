// The PC text screen as the framework draws it: 25 rows of 80 cells, each a
// byte of code page 437 and its attributes, plus the cursor. Frames are
// built here and handed to the console whole.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace fw {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

enum Attribute : uint8_t {
  kAttrNone = 0,
  kAttrReverse = 1,
  kAttrUnderline = 2,
  kAttrHigh = 4,
  kAttrBlink = 8,
  kAttrNonDisplay = 16,
};

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = kAttrNone;
  bool operator==(const Cell&) const = default;
};

struct ScreenBuffer {
  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells{};
  int cursor_row = 1;     // 1-based
  int cursor_column = 1;  // 1-based

  Cell& at(int row, int column) { return cells[row - 1][column - 1]; }
  const Cell& at(int row, int column) const { return cells[row - 1][column - 1]; }
  void clear_rows(int first_row, int count) {
    for (int r = first_row; r < first_row + count && r <= kScreenRows; ++r) cells[r - 1].fill(Cell{});
  }
  // Writes text from (row, column), running on into the next rows.
  void put(int row, int column, std::string_view text, uint8_t attr = kAttrNone) {
    int offset = (row - 1) * kScreenColumns + (column - 1);
    for (char c : text) {
      if (offset >= kScreenRows * kScreenColumns) break;
      cells[offset / kScreenColumns][offset % kScreenColumns] = Cell{static_cast<uint8_t>(c), attr};
      ++offset;
    }
  }
};

}  // namespace fw
