// combine-prompt: the combine screen. The operator names a section to copy
// from, the file being rebuilt, a range of byte totals and a third number;
// an accepted request leaves the combine parameters in DVPARM and, in CMB2,
// the line that calls SYSCB2 with INFILE1 and INFILE2 assigned to the two
// files. The detail calculations hold the dialogue loop and return only
// once the run is to end.
#pragma once

#include <vector>

#include "combine-prompt/screen_record.h"
#include "framework/cycle/program.h"
#include "framework/fields/field.h"
#include "framework/files/record_file.h"
#include "framework/screen/dialogue.h"
#include "framework/screen/display_file.h"

namespace combine_prompt {

// Indicators the program sets and the format tests.
namespace ind {
constexpr int kFromNameBlank = 20;
constexpr int kFromExtensionBlank = 21;
constexpr int kLowerBoundZero = 22;
constexpr int kUpperBoundZero = 23;
constexpr int kToNameBlank = 24;
constexpr int kToExtensionBlank = 25;
constexpr int kEntryTestsLast = 26;  // 20..26 are cleared by the entry tests
constexpr int kInvalidOption = 27;   // stays on once set
constexpr int kOptionFound = 50;
}  // namespace ind

class CombinePrompt : public fw::Program, private fw::DialogueSteps {
 public:
  CombinePrompt();

  std::vector<fw::File*> files() override { return {&screen_, &parameters_, &cmb2_}; }
  void detail_calculations(fw::Run& run) override;

 private:
  // ---- Steps of the dialogue (combine_prompt.cc).
  void display(fw::Run& run) override;
  void leave(fw::Run& run) override;
  bool request(fw::Run& run) override;

  // ---- Their parts.
  void take_in_screen(fw::Run& run, const char* record);
  void entry_tests(fw::Run& run);
  void fail_test(fw::Run& run, int indicator, int message_entry);
  void write_request(fw::Run& run);

  // ---- Files, in declaration order.
  fw::DisplayFile screen_{"SYSCMB2", screen_record::kRecordLength};
  fw::RecordFile parameters_{{"DVPARM", fw::FileUse::kOutput, 80, fw::RecordForm::kText}};
  fw::RecordFile cmb2_{{"CMB2", fw::FileUse::kOutput, 80, fw::RecordForm::kText}};

  // ---- Working fields.
  fw::Chars<8> from_name_;
  fw::Chars<3> from_extension_;
  fw::Number<9> lower_bound_;
  fw::Number<9> upper_bound_;
  fw::Chars<8> to_name_;
  fw::Chars<3> to_extension_;
  fw::Number<9> third_number_;
  fw::Number<2> option_;
  fw::Chars<40> message_;
  fw::Chars<1> record_code_;
  fw::Chars<1> first_display_;
  fw::Chars<1> error_switch_;

  // ---- Constants.
  fw::Number<9> zero_{0};
  fw::Chars<1> one_{"1"};
  fw::Chars<1> blank_{" "};
  fw::Chars<9> edit_word_{"        0"};

  // ---- Tables.
  fw::Array<7, 40> messages_;   // entries 1 to 7
  fw::Array<2, 2, 0> options_;  // 01, 99
};

}  // namespace combine_prompt
