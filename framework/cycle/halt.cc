#include "framework/cycle/halt.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace fw {

namespace {
constexpr uint8_t kAllChoices = 0b1111;
constexpr uint8_t kEndingOnly = 0b1100;        // controlled abort, abort
constexpr uint8_t kContinueOrAbort = 0b1001;
constexpr uint8_t kNoContinue = 0b1110;        // skip, controlled abort, abort

constexpr std::array kHalts{
    HaltInfo{12, HaltKind::kStatement, kAllChoices},  // quotient too large
    HaltInfo{13, HaltKind::kStatement, kAllChoices},  // division by zero
    HaltInfo{14, HaltKind::kStatement, kAllChoices},  // array index out of range
    HaltInfo{17, HaltKind::kPlain, kContinueOrAbort}, // more record data than elements
    HaltInfo{18, HaltKind::kFile, kAllChoices},       // end of file, no indicator
    HaltInfo{28, HaltKind::kPlain, kAllChoices},      // record number not positive
    HaltInfo{29, HaltKind::kStatement, kAllChoices},  // invalid numeric data
    HaltInfo{30, HaltKind::kFile, kAllChoices},       // record not found, no indicator
    HaltInfo{31, HaltKind::kFile, kEndingOnly},       // open or position failed
    HaltInfo{32, HaltKind::kFile, kEndingOnly},       // create failed
    HaltInfo{33, HaltKind::kFile, kEndingOnly},       // read error
    HaltInfo{34, HaltKind::kFile, kAllChoices},       // write error
    HaltInfo{36, HaltKind::kFile, kEndingOnly},       // printer as input
    HaltInfo{37, HaltKind::kFile, kEndingOnly},       // format file not found
    HaltInfo{38, HaltKind::kFile, kEndingOnly},       // format file unusable
    HaltInfo{41, HaltKind::kFile, kEndingOnly},       // 31, extended error
    HaltInfo{42, HaltKind::kFile, kEndingOnly},       // 32, extended error
    HaltInfo{43, HaltKind::kFile, kEndingOnly},       // 33, extended error
    HaltInfo{44, HaltKind::kFile, kAllChoices},       // 34, extended error
    HaltInfo{50, HaltKind::kFile, kNoContinue},       // unidentified record
    HaltInfo{81, HaltKind::kFile, kAllChoices},       // short last record
    HaltInfo{82, HaltKind::kFile, kNoContinue},       // text line too long
    HaltInfo{99, HaltKind::kPlain, kAllChoices},      // attention key
};

constexpr HaltInfo kUnlisted{0, HaltKind::kPlain, kAllChoices};

constexpr int kRowWidth = 80;
constexpr int kTextColumn = 11;

constexpr std::array<std::string_view, 4> kChoiceTexts{
    "0 - CONTINUE   ", "1 - SKIP   ", "2 - CONTROLLED ABORT  ", "3 - ABORT   "};

std::string digits(int value, int count) {
  std::string text(count, '0');
  value = std::abs(value);
  for (int i = count - 1; i >= 0 && value > 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
  return text;
}

std::string row_from_column(const std::string& text) {
  std::string row(kTextColumn - 1, ' ');
  row += text;
  row.resize(kRowWidth, ' ');
  return row;
}
}  // namespace

const HaltInfo& halt_info(int code) {
  for (const HaltInfo& info : kHalts)
    if (info.code == code) return info;
  return kUnlisted;
}

std::string halt_row24(const HaltInfo& info, std::string_view file_name8, char step, int statement) {
  std::string text = "HALT EXIT #: " + digits(info.code, 2);
  if (info.kind == HaltKind::kFile && !file_name8.empty()) {
    text += "    FILE NAME: ";
    text += file_name8;
    text.resize(text.size() + (8 - std::min<size_t>(file_name8.size(), 8)), ' ');
  } else if (info.kind == HaltKind::kStatement) {
    text += "    SPEC : ";
    text += step;
    text += "  LINE : " + digits(statement, 4);
  }
  return row_from_column(text);
}

std::string halt_row25(const HaltInfo& info) {
  std::string text;
  for (int choice = kContinue; choice <= kAbort; ++choice)
    if (info.allows(choice)) text += kChoiceTexts[choice];
  return row_from_column(text);
}

}  // namespace fw
