// The screen record of a display file as a program lays it out: one table
// of its fields per program, each with its place in the input record and in
// the output record. The same table is what a program's step routines place
// and take in, and what its format file is checked against.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/screen/format.h"

namespace fw {

struct ScreenRecordField {
  std::string_view name;
  int input_position;   // 1-based; 0: not in the input record
  int output_position;  // 1-based; 0: not in the output record
  int length;
  bool operator==(const ScreenRecordField& other) const {
    return input_position == other.input_position && output_position == other.output_position && length == other.length;
  }
};

// The screen record that a format lays out, field by field in the format's
// order: every field that is part of the input record or takes characters
// of the output record (the names stay empty). Input fields stand one after
// the other from position 1; output data is taken in the same way, also by
// a field whose display condition is not met.
std::vector<ScreenRecordField> screen_record_of(const Format& format);

// "" when the format lays out exactly the program's fields, in their order,
// with their positions and lengths, within `record_length`; else what
// differs, field by field.
std::string screen_record_differences(const Format& format, std::span<const ScreenRecordField> fields,
                                      int record_length);
// The same for the format `format_name` of a format file's text; a file that
// does not parse or lacks the format differs in that.
std::string screen_record_differences(std::string_view format_file, std::string_view format_name,
                                      std::span<const ScreenRecordField> fields, int record_length);

}  // namespace fw
