/*
 * Derives the record positions that a format implies and compares them with a program's own table.
 * screen_record_of walks the fields with two running positions, one for input and one for output.
 * The comparison pairs both lists by index and collects every difference as a line of text; the
 * overload for file text parses first and then hands over to it.
 */
#include "framework/screen/screen_record.h"

#include <algorithm>

#include "framework/screen/format_parser.h"

namespace fw {

std::vector<ScreenRecordField> screen_record_of(const Format& format) {
  std::vector<ScreenRecordField> fields;
  // Both positions start at 1 because 0 in an entry means that the field has no place in that
  // record.
  int input = 1, output = 1;
  for (const FormatField& field : format.fields) {
    // Never shown: the field takes nothing from the output record.
    const bool takes_output =
        field.display.kind != IndicatorCondition::kNever && field.source != FieldSource::kConstant &&
        !(field.source == FieldSource::kConstantUnlessMet && field.display.kind == IndicatorCondition::kAlways);
    // Captions and never shown output fields have no place in either record, so a program's table
    // must not list them.
    if (!field.input && !takes_output) continue;
    ScreenRecordField entry{{}, field.input ? input : 0, takes_output ? output : 0, field.length};
    // Each position advances only for a field that uses it: after an input-only field of length 1,
    // the next input field stands at 2 while output is still at 1.
    if (field.input) input += field.length;
    if (takes_output) output += field.length;
    fields.push_back(entry);
  }
  return fields;
}

namespace {
std::string describe(const ScreenRecordField& field) {
  return "input " + std::to_string(field.input_position) + ", output " + std::to_string(field.output_position) +
         ", length " + std::to_string(field.length);
}
}  // namespace

std::string screen_record_differences(const Format& format, std::span<const ScreenRecordField> fields,
                                      int record_length) {
  const std::vector<ScreenRecordField> laid_out = screen_record_of(format);
  std::string differences;
  // Fields are paired by index, not by name, so one field left out of the table also makes the
  // later ones differ.
  for (size_t i = 0; i < std::max(laid_out.size(), fields.size()); ++i) {
    if (i >= fields.size()) {
      differences += "the format has a field more: " + describe(laid_out[i]) + "\n";
    } else if (i >= laid_out.size()) {
      differences += std::string(fields[i].name) + " is not in the format\n";
    } else if (!(laid_out[i] == fields[i])) {
      // The name comes from the program's table, since the entries derived from the format have
      // none.
      differences += std::string(fields[i].name) + ": the program has " + describe(fields[i]) + ", the format " +
                     describe(laid_out[i]) + "\n";
    }
  }
  // Checks the program's table itself, apart from the format: position 10 with length 2 ends at 11
  // and does not fit a record of 10.
  for (const ScreenRecordField& field : fields)
    if (std::max(field.input_position, field.output_position) + field.length - 1 > record_length)
      differences += std::string(field.name) + " runs past the record of " + std::to_string(record_length) + "\n";
  return differences;
}

std::string screen_record_differences(std::string_view format_file, std::string_view format_name,
                                      std::span<const ScreenRecordField> fields, int record_length) {
  FormatDirectory formats;
  FormatParseError error;
  // A parse error is returned as the difference, so that a caller needs to test only for an empty
  // string.
  if (!parse_format_file(format_file, &formats, &error))
    return "line " + std::to_string(error.line) + ": " + error.message + "\n";
  auto found = formats.find(format_key(format_name));
  if (found == formats.end()) return "no format " + std::string(format_name) + "\n";
  return screen_record_differences(found->second, fields, record_length);
}

}  // namespace fw
