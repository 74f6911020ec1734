// divide-prompt: the divide request screen. The operator names a file, the
// path where it lies, a floppy drive type and an option; an accepted request
// leaves the divide parameters in DVPARM and the command lines of its drive
// type in DIV2 and DIV3. Everything happens in the detail calculations,
// which hold the dialogue loop and return only once the run is to end.
#pragma once

#include <vector>

#include "divide-prompt/screen_record.h"
#include "framework/cycle/program.h"
#include "framework/fields/field.h"
#include "framework/files/record_file.h"
#include "framework/screen/dialogue.h"
#include "framework/screen/display_file.h"

namespace divide_prompt {

// Indicators the program sets and the format tests.
namespace ind {
constexpr int kFileNameBlank = 20;
constexpr int kEntryTestsFirst = 20;  // 20..26 are cleared by the entry tests
constexpr int kEntryTestsLast = 26;
constexpr int kInvalidOption = 27;  // stays on once set
constexpr int kPathBlank = 31;
constexpr int kOptionFound = 50;
constexpr int kDriveTypeFound = 51;
constexpr int kPathEndNotBackslash = 66;
constexpr int kDriveTypeInvalid = 77;
constexpr int kDriveType1 = 90;  // .. 93 for drive types 1 to 4
constexpr int kDriveType4 = 93;
}  // namespace ind

class DividePrompt : public fw::Program, private fw::DialogueSteps {
 public:
  DividePrompt();

  std::vector<fw::File*> files() override { return {&screen_, &parameters_, &div2_, &div3_}; }
  void detail_calculations(fw::Run& run) override;

 private:
  // ---- Steps of the dialogue (divide_prompt.cc).
  void display(fw::Run& run) override;
  void leave(fw::Run& run) override;
  bool request(fw::Run& run) override;

  // ---- Their parts.
  void take_in_screen(fw::Run& run, const char* record);
  void entry_tests(fw::Run& run);
  void fill_listing_argument();
  void set_drive_type_indicator(fw::Run& run);
  void write_request(fw::Run& run);
  void write_command_lines(fw::Run& run);
  void use_message(int entry);

  // ---- Files, in declaration order.
  fw::DisplayFile screen_{"SYSDIV2", screen_record::kRecordLength};
  fw::RecordFile parameters_{{"DVPARM", fw::FileUse::kOutput, 80, fw::RecordForm::kText}};
  fw::RecordFile div2_{{"DIV2", fw::FileUse::kOutput, 80, fw::RecordForm::kText}};
  fw::RecordFile div3_{{"DIV3", fw::FileUse::kOutput, 80, fw::RecordForm::kText}};

  // ---- Working fields.
  fw::Chars<12> file_name_;
  fw::Chars<25> path_;
  fw::Chars<1> path_end_;
  fw::Number<1> drive_type_;
  fw::Number<2> option_;
  fw::Chars<40> message_;
  fw::Chars<1> record_code_;
  fw::Chars<1> first_display_;
  fw::Chars<1> error_switch_;
  fw::Chars<37> listing_argument_;

  // ---- Constants.
  fw::Chars<1> one_{"1"};
  fw::Chars<1> blank_{" "};
  fw::Chars<1> backslash_{"\\"};  // the path end that needs no separator

  // ---- Tables.
  fw::Array<6, 40> messages_;       // entries 1, 2, 4 and 6 are used
  fw::Array<2, 2, 0> options_;      // 01, 99
  fw::Array<4, 1, 0> drive_types_;  // 1..4
};

}  // namespace divide_prompt
