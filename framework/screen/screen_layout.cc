/*
 * Translates between format positions and screen cells, and writes characters with their
 * attributes. Cells are numbered from 0 through the whole screen, which is why a field can run
 * over a row's end without special handling. The bounds are checked per cell, at the moment of
 * writing.
 */
#include "framework/screen/screen_layout.h"

namespace fw {

int field_cell(const Format& format, const FormatField& field) {
  return (format.start_line + field.row - 2) * kScreenColumns + field.column - 1;
}

uint8_t field_attributes(const FormatField& field, const Indicators& snapshot) {
  const FieldAttributes& a = field.attributes;
  uint8_t bits = kAttrNone;
  if (a.reverse.holds(snapshot)) bits |= kAttrReverse;
  if (a.underline.holds(snapshot)) bits |= kAttrUnderline;
  if (a.high.holds(snapshot)) bits |= kAttrHigh;
  if (a.blink.holds(snapshot)) bits |= kAttrBlink;
  if (a.non_display.holds(snapshot)) bits |= kAttrNonDisplay;
  return bits;
}

bool negative_zone(char last) { return last == '}' || (last >= 'J' && last <= 'R'); }

char plain_digit(char c) {
  if (c == '}') return '0';
  // "J" to "R" stand for 1 to 9, so "K" becomes "2"; "}" above is the negative zero.
  if (c >= 'J' && c <= 'R') return static_cast<char>('1' + (c - 'J'));
  return c;
}

namespace {
void put_cell(ScreenBuffer& screen, int cell, char c, uint8_t attributes) {
  // Cells off the screen are dropped, which cuts a long field and also its sign cell.
  if (cell < 0 || cell >= kScreenCells) return;
  screen.cells[cell / kScreenColumns][cell % kScreenColumns] = Cell{static_cast<uint8_t>(c), attributes};
}
}  // namespace

void paint_field(ScreenBuffer& screen, int first_cell, const FormatField& field, std::string_view value,
                 uint8_t attributes, bool negative) {
  const bool is_signed = field.data_type == DataType::kSigned;
  for (int i = 0; i < field.length; ++i) {
    char c = i < static_cast<int>(value.size()) ? value[i] : ' ';
    if (is_signed && i == field.length - 1) c = plain_digit(c);
    put_cell(screen, first_cell + i, c, attributes);
  }
  // Only the non-display bit carries over: the sign of a hidden field stays hidden, while reverse
  // or underline ends with the field.
  if (is_signed) put_cell(screen, first_cell + field.length, negative ? '-' : ' ', attributes & kAttrNonDisplay);
}

void place_cursor(ScreenBuffer& screen, int cell) {
  if (cell < 0) cell = 0;
  if (cell >= kScreenCells) cell = kScreenCells - 1;
  screen.cursor_row = cell / kScreenColumns + 1;
  screen.cursor_column = cell % kScreenColumns + 1;
}

}  // namespace fw
