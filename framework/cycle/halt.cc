/*
 * Turns a halt code into the text an operator reads, from one constexpr table that gives each
 * listed code its display kind, its choices as a bit mask and the wording of its reason. halt_info
 * finds the entry, and the line builders take that entry together with the file name, step and
 * statement of the moment. On row 24 the kind decides what follows the number: a file name, a step
 * with its statement, or nothing. No function here changes shared state, so the calls may come in
 * any order.
 */
#include "framework/cycle/halt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace fw {

namespace {
// The rightmost bit belongs to choice 0. In 0b1100 bits 2 and 3 are set, so allows(1) shifts to
// 0b110 and yields false, while allows(2) shifts to 0b11 and yields true.
constexpr uint8_t kAllChoices = 0b1111;
constexpr uint8_t kEndingOnly = 0b1100;  // controlled abort, abort
constexpr uint8_t kContinueOrAbort = 0b1001;
constexpr uint8_t kNoContinue = 0b1110;  // skip, controlled abort, abort

using enum HaltCode;
using enum HaltKind;

// The one table of halts: display, choices and reason of every code.
constexpr std::array kHalts{
    HaltInfo{kQuotientTooLarge, kStatement, kAllChoices, "a quotient is too large for its result field"},
    HaltInfo{kDivisionByZero, kStatement, kAllChoices, "a division by zero"},
    HaltInfo{kIndexOutOfRange, kStatement, kAllChoices, "an array index is outside the array"},
    HaltInfo{kTooMuchArrayData, kPlain, kContinueOrAbort, "a record holds more data than its array has elements"},
    HaltInfo{kEndOfFile, kFile, kAllChoices,
             "a read in the calculations found the end of the file and names no end-of-file indicator"},
    HaltInfo{kRecordNumberNotPositive, kPlain, kAllChoices, "a read asks for record number {n}, which is not above 0",
             "a read asks for a record number that is not above 0"},
    HaltInfo{kInvalidNumericData, kStatement, kAllChoices, "the data for a numeric field is not a number"},
    HaltInfo{kRecordNotFound, kFile, kAllChoices, "it has no record {n}, and the read names no not-found indicator",
             "the record asked for is not in it, and the read names no not-found indicator"},
    HaltInfo{kOpenError, kFile, kEndingOnly, "it cannot be opened, or its position cannot be set"},
    HaltInfo{kCreateError, kFile, kEndingOnly, "it cannot be created"},
    HaltInfo{kReadError, kFile, kEndingOnly, "it cannot be read"},
    HaltInfo{kWriteError, kFile, kAllChoices, "a record cannot be written to it"},
    HaltInfo{kPrinterAsInput, kFile, kEndingOnly, "a printer cannot be read from"},
    HaltInfo{kFormatFileNotFound, kFile, kEndingOnly,
             "its format file {name}.FMT is not in the current directory, in a directory of PATH or among "
             "the shipped format files"},
    HaltInfo{kFormatFileUnusable, kFile, kEndingOnly, "its format file {path} cannot be used"},
    HaltInfo{kOpenErrorExtended, kFile, kEndingOnly, "it cannot be opened"},
    HaltInfo{kCreateErrorExtended, kFile, kEndingOnly, "it cannot be created"},
    HaltInfo{kReadErrorExtended, kFile, kEndingOnly, "it cannot be read"},
    HaltInfo{kWriteErrorExtended, kFile, kAllChoices, "a record cannot be written to it"},
    HaltInfo{kUnidentifiedRecord, kFile, kNoContinue, "the record read is of no record type the program knows"},
    HaltInfo{kShortRecord, kFile, kAllChoices,
             "its last {n} bytes are not a whole {length}-byte record and are not written",
             "its last bytes are not a whole record and are not written"},
    HaltInfo{kLineTooLong, kFile, kNoContinue,
             "a line of {n} characters is longer than its records of {length} and is skipped",
             "a line is longer than its records and is skipped"},
    HaltInfo{kAttention, kPlain, kAllChoices, "the attention key (F1) was pressed"},
};

constexpr int kRowWidth = 80;
constexpr int kTextColumn = 11;

// clang-format off
constexpr std::array<std::string_view, 4> kChoiceTexts{
    "0 - CONTINUE   ", "1 - SKIP   ", "2 - CONTROLLED ABORT  ", "3 - ABORT   "};
// clang-format on

std::string digits(int value, int count) {
  // Filled from the right, so a short value keeps leading zeros and a long one loses its high
  // digits: 5 in two places gives "05", 12345 in four gives "2345". The sign is dropped.
  std::string text(count, '0');
  value = std::abs(value);
  for (int i = count - 1; i >= 0 && value > 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
  return text;
}

// Ten blanks put the text at column 11, counted from 1. The final resize pads or cuts to 80
// characters. The longest choice row, with 15 + 11 + 22 + 12 = 60 characters of text, ends at
// column 70 and fits.
std::string row_from_column(const std::string& text) {
  std::string row(kTextColumn - 1, ' ');
  row += text;
  row.resize(kRowWidth, ' ');
  return row;
}

// Drops trailing blanks but keeps leading ones; a name of blanks alone becomes empty and so counts
// as no file. The result is a view into the caller's characters and must not outlive them.
std::string_view trimmed(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view step_name(char step) {
  switch (step) {
    case 'I': return "Field input";
    case 'C': return "Calculations";
    case 'O': return "Output";
    default: return "Start";
  }
}

// Puts the figures, the name and the path into a reason.
std::string filled(std::string_view reason, std::string_view name, const HaltDetail& detail) {
  // One pass over the reason. Inserted values are not scanned again, so a path that happens to
  // contain "{n}" stays as it is, and a brace that starts no known mark is copied like any other
  // character.
  std::string text;
  for (size_t i = 0; i < reason.size(); ++i) {
    std::string_view rest = reason.substr(i);
    auto take = [&](std::string_view mark, const std::string& value) {
      if (!rest.starts_with(mark)) return false;
      text += value;
      // Moves to the mark's last character, because the loop's own ++i takes the final step: "{n}"
      // adds 2 here and 1 there.
      i += mark.size() - 1;
      return true;
    };
    if (take("{n}", std::to_string(detail.count)) || take("{length}", std::to_string(detail.record_length)) ||
        take("{name}", std::string(name)) || take("{path}", detail.host_path))
      continue;
    text += reason[i];
  }
  return text;
}

// "NAME is PATH", or the name alone.
std::string file_subject(std::string_view name, const HaltDetail& detail) {
  std::string subject(name);
  if (!detail.host_path.empty()) subject += " is " + detail.host_path;
  return subject;
}

// "halt 81 on INFILE1"
std::string halt_named(const HaltInfo& info, std::string_view file_name) {
  // The name follows for file halts alone, so a plain or statement halt reads "halt 99" even if
  // the caller passes a file name.
  std::string text = "halt " + digits(halt_number(info.code), 2);
  const std::string_view name = trimmed(file_name);
  if (info.kind == kFile && !name.empty()) text += " on " + std::string(name);
  return text;
}

}  // namespace

const HaltInfo& halt_info(HaltCode code) {
  // A linear search, so the order of the table does not matter; if a code were listed twice, the
  // first entry would win.
  for (const HaltInfo& info : kHalts)
    if (info.code == code) return info;
  // Static, so the returned reference stays valid after the call. Its code is 0, not the code
  // asked for, which lets a caller detect an unlisted code by comparing the two.
  static constexpr HaltInfo kUnlisted{HaltCode{0}, kPlain, kAllChoices, "a halt of the program"};
  return kUnlisted;
}

std::string halt_reason_line(const HaltInfo& info, std::string_view file_name, char step, int statement,
                             const HaltDetail& detail) {
  const std::string_view name = trimmed(file_name);
  std::string_view reason = info.reason;
  // A negative count means that the raiser has no figure. Reasons without a second wording are
  // kept, since they hold no "{n}" to fill.
  if (detail.count < 0 && !info.reason_without_figures.empty()) reason = info.reason_without_figures;
  std::string line;
  if (info.kind == kStatement) {
    line = std::string(step_name(step)) + ", statement " + digits(statement, 4) + ": ";
  } else if (!name.empty()) {
    // Any kind but a statement halt lands here, so a plain halt with a file name also begins with
    // that name. When the reason itself holds "{path}", the start gives the name alone and the
    // path appears once.
    const bool path_in_reason = reason.find("{path}") != std::string_view::npos;
    line = (path_in_reason ? std::string(name) : file_subject(name, detail)) + ": ";
  }
  std::string why = filled(reason, name, detail);
  // With nothing in front, the reason opens the line and gets a capital. The cast to unsigned char
  // is needed because toupper is undefined for negative values other than EOF.
  if (line.empty() && !why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  line += why;
  if (!detail.error_text.empty()) line += ": " + detail.error_text;
  return line;
}

std::string critical_error_reason_line(std::string_view file_name, const HaltDetail& detail) {
  const std::string_view name = trimmed(file_name);
  // This prompt has no entry in the halt table, so its words are fixed here. Without a name the
  // host path is left out as well.
  std::string line = name.empty() ? "A device failed" : file_subject(name, detail) + ": its device failed";
  if (!detail.error_text.empty()) line += ": " + detail.error_text;
  return line;
}

std::string halt_row24(const HaltInfo& info, std::string_view file_name8, char step, int statement) {
  std::string text = "HALT EXIT #: " + digits(halt_number(info.code), 2);
  if (info.kind == kFile && !file_name8.empty()) {
    text += "    FILE NAME: ";
    text += file_name8;
    // Pads a short name with blanks to eight characters: "DVPARM" gets two. The min keeps the
    // unsigned subtraction from wrapping when the name is longer than eight, in which case it is
    // shown whole.
    text.resize(text.size() + (8 - std::min<size_t>(file_name8.size(), 8)), ' ');
  } else if (info.kind == kStatement) {
    text += "    SPEC : ";
    text += step;
    text += "  LINE : " + digits(statement, 4);
  }
  return row_from_column(text);
}

std::string halt_row25(const HaltInfo& info) {
  std::string text;
  // The counter is an int because an unscoped enum has no ++. Allowed texts close up with no gap
  // for the others, so with choices 2 and 3 alone, choice 2 starts at column 11.
  for (int choice = kContinue; choice <= kAbort; ++choice)
    if (info.allows(choice)) text += kChoiceTexts[choice];
  return row_from_column(text);
}

std::string halt_answer_line(const HaltInfo& info, std::string_view file_name, Choice choice) {
  // The choice indexes the text array directly and must be 0 to 3; whether the halt allows it is
  // not checked here. Trimming removes the blanks that separate the texts on row 25.
  return halt_named(info, file_name) + " answered " + std::string(trimmed(kChoiceTexts[choice]));
}

std::string halt_unanswered_line(const HaltInfo& info, std::string_view file_name) {
  return halt_named(info, file_name) + " not answered: the run was ended by a signal";
}

}  // namespace fw
