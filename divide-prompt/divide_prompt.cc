#include "divide-prompt/divide_prompt.h"

#include <string>
#include <string_view>

#include "divide-prompt/parameter_record.h"
#include "framework/cycle/run.h"
#include "framework/screen/dialogue.h"
#include "layouts/command_lines.h"

namespace divide_prompt {

using fw::Condition;
using fw::FieldRef;
using fw::Run;

namespace {

constexpr char kFormat[] = "COPY";

// Message table entries by number.
constexpr int kMessageInvalidOption = 1;
constexpr int kMessageFileNameBlank = 2;
constexpr int kMessagePathBlank = 4;
constexpr int kMessageDriveTypeInvalid = 6;

bool blank(FieldRef field, FieldRef one_blank) { return fw::compare(field, one_blank, Condition::kEqual); }

}  // namespace

DividePrompt::DividePrompt() {
  fw::load_text(messages_.element(kMessageInvalidOption), "INVALID OPTION");
  fw::load_text(messages_.element(kMessageFileNameBlank), "FROM FILENAME CANNOT BE BLANK");
  fw::load_text(messages_.element(kMessagePathBlank), "MUST ENTER PATH WHERE FILE IS LOCATED");
  fw::load_text(messages_.element(kMessageDriveTypeInvalid), "INVALID FLOPPY DRIVE TYPE SELECTED");
  fw::load_text(options_.element(1), "01");
  fw::load_text(options_.element(2), "99");
  for (int type = 1; type <= 4; ++type) fw::load_text(drive_types_.element(type), std::string(1, char('0' + type)));

  // The screen record counts as format COPY only with "1" in position 1.
  screen_.record_types = {fw::RecordType{{fw::IdTest{1, fw::IdKind::kCharEqual, '1'}},
                                         0,
                                         [this](Run& run, const char* record) { take_in_screen(run, record); }}};
}

// The dialogue holds the whole run (framework/screen/dialogue.h).
void DividePrompt::detail_calculations(Run& run) {
  fw::run_dialogue(run, screen_,
                   {option_, message_, first_display_, options_, messages_.element(kMessageInvalidOption),
                    ind::kOptionFound, ind::kInvalidOption},
                   *this);
}

void DividePrompt::leave(Run& run) {
  command_lines::build_command_line(div2_.record_area(), command_lines::kEndLine);
  div2_.write(run);
}

bool DividePrompt::request(Run& run) {
  entry_tests(run);
  fill_listing_argument();
  set_drive_type_indicator(run);
  if (!blank(error_switch_, blank_)) return false;
  write_request(run);
  return true;
}

// The output record (screen_record.h).
void DividePrompt::display(Run& run) {
  using namespace screen_record;
  char* record = screen_.record_area();
  fw::fill(record, screen_.record_length(), ' ');
  fw::place(record, kFileName.output_position, file_name_);
  fw::place(record, kPath.output_position, path_);
  fw::place(record, kDriveType.output_position, drive_type_);
  fw::place(record, kOption.output_position, option_);
  fw::place(record, kMessage.output_position, message_);
  screen_.write(run, kFormat);
}

// The input record (screen_record.h), the path's last character also as the
// path end. A number that cannot be read halts 29 with the statement number
// of its take-in.
void DividePrompt::take_in_screen(Run& run, const char* record) {
  using namespace screen_record;
  run.take_in_character(record, kRecordCode.input_position, kRecordCode.length, record_code_);
  run.take_in_character(record, kFileName.input_position, kFileName.length, file_name_);
  run.take_in_character(record, kPath.input_position, kPath.length, path_);
  run.take_in_character(record, kPathEnd.input_position, kPathEnd.length, path_end_);
  run.statement('I', 5);
  run.take_in_numeric(record, kDriveType.input_position, kDriveType.length, drive_type_);
  run.statement('I', 6);
  run.take_in_numeric(record, kOption.input_position, kOption.length, option_);
}

// Each failing test replaces the message of the ones before it, so the file
// name's message wins over the path's, and the path's over the drive type's.
void DividePrompt::entry_tests(Run& run) {
  run.set_range(ind::kEntryTestsFirst, ind::kEntryTestsLast, false);
  run.set_off(ind::kPathBlank);
  run.set_off(ind::kPathEndNotBackslash);
  run.set_off(ind::kDriveTypeInvalid);
  run.set_range(ind::kDriveType1, ind::kDriveType4, false);
  fw::move_left(blank_, error_switch_);

  run.set_off(ind::kDriveTypeFound);
  run.look_up(drive_type_, drive_types_, ind::kDriveTypeFound);
  if (!run.on(ind::kDriveTypeFound)) {
    run.set(ind::kDriveTypeInvalid);
    use_message(kMessageDriveTypeInvalid);
  }
  // Not an error: it only decides whether a drive type 2 line needs a "\".
  if (!fw::compare(path_end_, backslash_, Condition::kEqual)) run.set(ind::kPathEndNotBackslash);
  if (blank(path_, blank_)) {
    run.set(ind::kPathBlank);
    use_message(kMessagePathBlank);
  }
  if (blank(file_name_, blank_)) {
    run.set(ind::kFileNameBlank);
    use_message(kMessageFileNameBlank);
  }
}

void DividePrompt::use_message(int entry) {
  fw::move_left(messages_.element(entry), message_);
  fw::move_left(one_, error_switch_);
}

// Two left-aligned moves: the file name lands over the start of the path.
void DividePrompt::fill_listing_argument() {
  fw::move_left(path_, listing_argument_);
  fw::move_left(file_name_, listing_argument_);
}

void DividePrompt::set_drive_type_indicator(Run& run) {
  for (int type = 1; type <= 4; ++type) {
    if (fw::compare(drive_type_, drive_types_.element(type), Condition::kEqual)) {
      run.set(ind::kDriveType1 + type - 1);
      return;
    }
  }
}

void DividePrompt::write_request(Run& run) {
  parameter_record::build_divide_record(parameters_.record_area(), file_name_, path_, drive_type_);
  parameters_.write(run);
  write_command_lines(run);
}

// The lines of the drive type whose indicator is on, each built in a blank
// buffer and written at once.
void DividePrompt::write_command_lines(Run& run) {
  using namespace command_lines;
  char* line = div2_.record_area();
  auto quiet_line = [&] {
    build_command_line(line, kQuietLine);
    div2_.write(run);
  };
  if (run.on(ind::kDriveType1)) {
    quiet_line();
    build_name_line(line, name_line::kSysdv3, file_name_);
    div2_.write(run);
  } else if (run.on(ind::kDriveType1 + 1)) {
    quiet_line();
    build_path_line(
        line, path_, file_name_,
        run.on(ind::kPathEndNotBackslash) ? path_line::NamePlace::kAfterBackslash : path_line::NamePlace::kAfterPath);
    div2_.write(run);
  } else if (run.on(ind::kDriveType1 + 2)) {
    build_listing_line(div3_.record_area(), listing_argument_);
    div3_.write(run);
    build_path_line(line, path_, file_name_, path_line::NamePlace::kAfterGap);
    div2_.write(run);
  } else if (run.on(ind::kDriveType4)) {
    quiet_line();
    build_name_line(line, name_line::kSysdv5, file_name_);
    div2_.write(run);
  }
}

}  // namespace divide_prompt
