// Where a format field stands on the screen and how it is drawn: shared by
// the write, which shows a whole format, and the field editor, which redraws
// the field being keyed.
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/console/screen_buffer.h"
#include "framework/cycle/indicators.h"
#include "framework/screen/format.h"

namespace fw {

constexpr int kScreenCells = kScreenRows * kScreenColumns;

// The screen cell (0-based, row by row) of the field's first character.
int field_cell(const Format& format, const FormatField& field);

// The field's attribute bits under the indicator snapshot.
uint8_t field_attributes(const FormatField& field, const Indicators& snapshot);

// True when the last byte carries the negative zone ("}" or "J".."R").
bool negative_zone(char last);
// The plain digit of a byte as a signed number's last digit shows it.
char plain_digit(char c);

// Draws `value` (the field's length) into the field's cells, running on into
// the next rows and cut at the end of the screen. A signed-number field shows
// plain digits and, in the cell after it, "-" when negative or a blank.
void paint_field(ScreenBuffer& screen, int first_cell, const FormatField& field, std::string_view value,
                 uint8_t attributes, bool negative);

// Puts the screen cursor on a cell (clamped to the screen).
void place_cursor(ScreenBuffer& screen, int cell);

}  // namespace fw
