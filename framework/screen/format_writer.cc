/*
 * Draws a format in one pass over its fields, in their order. Two offsets run through that pass:
 * one into the output record, moved by what each field consumes, and one into the save area, moved
 * by the length of each input field. field_show decides text and consumption together, and
 * screen_layout turns the text into cells.
 */
#include "framework/screen/format_writer.h"

#include <string>

#include "framework/screen/screen_layout.h"

namespace fw {

namespace {

void clear_lines(const Format& format, ScreenBuffer& screen) {
  if (format.lines_to_clear == Format::kClearWholeScreen) {
    screen.clear_rows(1, kScreenRows);
  } else if (format.lines_to_clear > 0) {
    // Reached for a positive count only; zero lines to clear leaves the screen as it was, and the
    // fields are drawn over it.
    screen.clear_rows(format.start_line, format.lines_to_clear);
  }
}

// The next `length` characters of the output record from `position`
// (0-based); blanks beyond its end.
std::string output_data(std::string_view record, int position, int length) {
  std::string data(length, ' ');
  for (int i = 0; i < length; ++i)
    if (position + i < static_cast<int>(record.size())) data[i] = record[position + i];
  return data;
}

// What one field shows, and how far it moves the output position.
struct FieldShow {
  std::string value;
  int consumed = 0;
};

// Separates what is seen from what is used up: a field with an unmet condition still consumes its
// length, while one that is never shown consumes nothing. screen_record_of applies the same rule
// and must change together with this one.
FieldShow field_show(const FormatField& field, const Indicators& snapshot, std::string_view record, int position) {
  const int length = field.length;
  const std::string blank(length, ' ');
  if (field.display.kind == IndicatorCondition::kNever) return {blank, 0};
  const bool always = field.display.kind == IndicatorCondition::kAlways;
  const bool met = always || field.display.holds(snapshot);
  switch (field.source) {
    case FieldSource::kOutputData: return {met ? output_data(record, position, length) : blank, length};
    case FieldSource::kConstant: return {field.constant, 0};
    case FieldSource::kConstantUnlessMet:
      // Without a real condition there is no output data to choose, so the constant takes no
      // characters.
      if (always) return {field.constant, 0};
      if (met) return {output_data(record, position, length), length};
      return {field.constant, length};
  }
  return {blank, 0};
}

}  // namespace

ShownFormat show_format(const Format& format, const Indicators& snapshot, std::string_view output_record,
                        ScreenBuffer& screen, char* save_area, int save_length) {
  ShownFormat shown;
  clear_lines(format, screen);
  int position = 0;
  int save_position = 0;
  for (const FormatField& field : format.fields) {
    FieldShow show = field_show(field, snapshot, output_record, position);
    position += show.consumed;
    // The sign has to be read from the raw value here, since paint_field replaces the zoned last
    // character with a plain digit.
    bool negative = field.data_type == DataType::kSigned && field.length > 0 && negative_zone(show.value.back());
    paint_field(screen, field_cell(format, field), field, show.value, field_attributes(field, snapshot), negative);
    if (!field.input) continue;
    shown.has_input = true;
    if (save_area) {
      for (int i = 0; i < field.length && save_position + i < save_length; ++i)
        save_area[save_position + i] = show.value[i];
    }
    // Moves on even when nothing was copied, so that each input field keeps its fixed place in the
    // save area.
    save_position += field.length;
  }
  shown.alarm = format.alarm.holds(snapshot);
  return shown;
}

}  // namespace fw
