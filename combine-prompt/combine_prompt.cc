/*
 * Checks the entries of the combine screen and writes an accepted request out as one parameter
 * record and two command lines. The framework's dialogue is given this object and works through
 * its display, request and leave steps. These share the working fields with take_in_screen, the
 * callback that fills them from a screen record. A request tests the fields first and writes only
 * while the error switch is still blank, so a refused screen reaches neither output file. The
 * message of a failed test waits in message_ until display places it.
 */
#include "combine-prompt/combine_prompt.h"

#include <string_view>

#include "divide-prompt/parameter_record.h"
#include "framework/cycle/run.h"
#include "framework/screen/dialogue.h"
#include "layouts/command_lines.h"

namespace combine_prompt {

using fw::Condition;
using fw::FieldRef;
using fw::Run;

namespace {

constexpr char kFormat[] = "COPY";

// Message table entries by number.
constexpr int kMessageInvalidOption = 1;
// Entries 2 to 7 run in the same order as indicators 20 to 25, so 20 goes with 2 and 25 with 7.
// fail_test takes the two numbers separately and does not check that they belong together.
constexpr int kMessageFromNameBlank = 2;
constexpr int kMessageFromExtensionBlank = 3;
constexpr int kMessageLowerBoundZero = 4;
constexpr int kMessageUpperBoundZero = 5;
constexpr int kMessageToNameBlank = 6;
constexpr int kMessageToExtensionBlank = 7;

// The same one-character blank serves for the names of 8, the extensions of 3 and the error switch
// of 1.
bool blank(FieldRef field, FieldRef one_blank) { return fw::compare(field, one_blank, Condition::kEqual); }

}  // namespace

// Both tables are addressed from 1. The callback set on the screen below holds this, so the object
// must stay where it is while the screen can still call it.
CombinePrompt::CombinePrompt() {
  fw::load_text(messages_.element(kMessageInvalidOption), "INVALID OPTION");
  fw::load_text(messages_.element(kMessageFromNameBlank), "FROM FILENAME CANNOT BE BLANK");
  fw::load_text(messages_.element(kMessageFromExtensionBlank), "FROM EXTENSION CANNOT BE BLANK");
  fw::load_text(messages_.element(kMessageLowerBoundZero), "STARTING TEXT STRING CANNOT BE BLANK");
  fw::load_text(messages_.element(kMessageUpperBoundZero), "ENDING TEXT STRING CANNOT BE BLANK");
  fw::load_text(messages_.element(kMessageToNameBlank), "TO FILENAME CANNOT BE BLANK");
  fw::load_text(messages_.element(kMessageToExtensionBlank), "TO EXTENSION CANNOT BE BLANK");
  fw::load_text(options_.element(1), "01");
  fw::load_text(options_.element(2), "99");

  // The screen record counts as format COPY only with "1" in position 1.
  screen_.record_types = {fw::RecordType{{fw::IdTest{1, fw::IdKind::kCharEqual, '1'}},
                                         0,
                                         [this](Run& run, const char* record) { take_in_screen(run, record); }}};
}

// The dialogue holds the whole run (framework/screen/dialogue.h).
void CombinePrompt::detail_calculations(Run& run) {
  // Message entry 1 goes in here because an invalid option is handled through the dialogue; the
  // entry tests use entries 2 to 7 only.
  fw::run_dialogue(run, screen_,
                   {option_, message_, first_display_, options_, messages_.element(kMessageInvalidOption),
                    ind::kOptionFound, ind::kInvalidOption},
                   *this);
}

void CombinePrompt::leave(Run& run) {
  command_lines::build_command_line(cmb2_.record_area(), command_lines::kEndLine);
  cmb2_.write(run);
}

bool CombinePrompt::request(Run& run) {
  entry_tests(run);
  if (!blank(error_switch_, blank_)) return false;
  write_request(run);
  return true;
}

// The output record (screen_record.h); the bounds and the third number go
// through the edit word, so that 0 shows as blanks.
void CombinePrompt::display(Run& run) {
  using namespace screen_record;
  char* record = screen_.record_area();
  // The output positions are one less than the input ones, as the record code is only taken in.
  // The message starts at 52 and is 40 long, so it ends at 91, the record length.
  fw::fill(record, screen_.record_length(), ' ');
  fw::place(record, kFromName.output_position, from_name_);
  fw::place(record, kFromExtension.output_position, from_extension_);
  fw::place_edited(record, kLowerBound.output_position, edit_word_.view(), lower_bound_);
  fw::place_edited(record, kUpperBound.output_position, edit_word_.view(), upper_bound_);
  fw::place(record, kToName.output_position, to_name_);
  fw::place(record, kToExtension.output_position, to_extension_);
  fw::place_edited(record, kThirdNumber.output_position, edit_word_.view(), third_number_);
  fw::place(record, kOption.output_position, option_);
  fw::place(record, kMessage.output_position, message_);
  screen_.write(run, kFormat);
}

// The input record (screen_record.h). A number that cannot be read halts 29
// with the statement number of its take-in.
void CombinePrompt::take_in_screen(Run& run, const char* record) {
  using namespace screen_record;
  run.take_in_character(record, kRecordCode.input_position, kRecordCode.length, record_code_);
  run.take_in_character(record, kFromName.input_position, kFromName.length, from_name_);
  run.take_in_character(record, kFromExtension.input_position, kFromExtension.length, from_extension_);
  // The number is the field's place in the input record, counted from the record code as 1: the
  // lower bound is 4, the third number 8. It must be set before the take-in that may halt.
  run.statement('I', 4);
  run.take_in_numeric(record, kLowerBound.input_position, kLowerBound.length, lower_bound_);
  run.statement('I', 5);
  run.take_in_numeric(record, kUpperBound.input_position, kUpperBound.length, upper_bound_);
  run.take_in_character(record, kToName.input_position, kToName.length, to_name_);
  run.take_in_character(record, kToExtension.input_position, kToExtension.length, to_extension_);
  run.statement('I', 8);
  run.take_in_numeric(record, kThirdNumber.input_position, kThirdNumber.length, third_number_);
  run.statement('I', 9);
  run.take_in_numeric(record, kOption.input_position, kOption.length, option_);
}

// Tested from the last entry on the screen to the first, so the message of
// the first entry in error is the one that stays.
void CombinePrompt::entry_tests(Run& run) {
  run.set_range(ind::kFromNameBlank, ind::kEntryTestsLast, false);
  // The switch has to be reset for each request, or one failed test would keep refusing entries
  // that have since been corrected.
  fw::move_left(blank_, error_switch_);
  if (blank(to_extension_, blank_)) fail_test(run, ind::kToExtensionBlank, kMessageToExtensionBlank);
  if (blank(to_name_, blank_)) fail_test(run, ind::kToNameBlank, kMessageToNameBlank);
  if (fw::compare(upper_bound_, zero_, Condition::kEqual)) fail_test(run, ind::kUpperBoundZero, kMessageUpperBoundZero);
  if (fw::compare(lower_bound_, zero_, Condition::kEqual)) fail_test(run, ind::kLowerBoundZero, kMessageLowerBoundZero);
  if (blank(from_extension_, blank_)) fail_test(run, ind::kFromExtensionBlank, kMessageFromExtensionBlank);
  if (blank(from_name_, blank_)) fail_test(run, ind::kFromNameBlank, kMessageFromNameBlank);
}

// Indicators add up while the message is overwritten. With the to-extension and the from-name both
// blank, 25 and 20 are on and the message is the one for the from-name.
void CombinePrompt::fail_test(Run& run, int indicator, int message_entry) {
  run.set(indicator);
  fw::move_left(messages_.element(message_entry), message_);
  fw::move_left(one_, error_switch_);
}

// The parameters first, then the quiet line and the SYSCB2 line.
void CombinePrompt::write_request(Run& run) {
  parameter_record::build_combine_record(parameters_.record_area(), from_name_, from_extension_, lower_bound_,
                                         upper_bound_, to_name_, to_extension_, third_number_);
  parameters_.write(run);

  // Both lines are built in the same record area, so the first must be written before the second
  // is built over it.
  char* line = cmb2_.record_area();
  command_lines::build_command_line(line, command_lines::kQuietLine);
  cmb2_.write(run);
  command_lines::build_combine_line(line, from_name_, from_extension_, to_name_, to_extension_);
  cmb2_.write(run);
}

}  // namespace combine_prompt
