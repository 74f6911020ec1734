// Halt codes, what their display adds, the choices they allow, why each is
// raised, and the lines the halt display shows: the reason line in plain
// words above the two rows, the two rows themselves, and the line that
// records the answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

// Every halt the suite raises, by its number on the halt display. The pairs
// 31/41 .. 34/44 tell an ordinary failure from one whose extended error code
// is above 31 (file_halt_code).
enum class HaltCode : uint8_t {
  kQuotientTooLarge = 12,
  kDivisionByZero = 13,
  kIndexOutOfRange = 14,
  kTooMuchArrayData = 17,
  kEndOfFile = 18,  // a read in the calculations without an end-of-file indicator
  kRecordNumberNotPositive = 28,
  kInvalidNumericData = 29,
  kRecordNotFound = 30,  // a read by number without a not-found indicator
  kOpenError = 31,       // also: the position cannot be set
  kCreateError = 32,
  kReadError = 33,
  kWriteError = 34,
  kPrinterAsInput = 36,
  kFormatFileNotFound = 37,
  kFormatFileUnusable = 38,
  kOpenErrorExtended = 41,
  kCreateErrorExtended = 42,
  kReadErrorExtended = 43,
  kWriteErrorExtended = 44,
  kUnidentifiedRecord = 50,
  kShortRecord = 81,  // the last record of a fixed-length file is short
  kLineTooLong = 82,  // a text line is longer than the record
  kAttention = 99,
};

constexpr int halt_number(HaltCode code) { return static_cast<int>(code); }

// The error code above which the operating system's failure is "extended".
constexpr int kHighestPlainDosError = 31;

// The halt of a file failure: `base` (open, create, read or write error) or
// its twin ten higher when the extended error code is above 31.
constexpr HaltCode file_halt_code(HaltCode base, int dos_error) {
  return dos_error > kHighestPlainDosError ? static_cast<HaltCode>(halt_number(base) + 10) : base;
}

enum class HaltKind { kFile, kStatement, kPlain };

enum Choice : uint8_t { kContinue = 0, kSkip = 1, kControlledAbort = 2, kAbort = 3 };

struct HaltInfo {
  HaltCode code;
  HaltKind kind;
  uint8_t choices;  // bit n set: choice n allowed
  // Why the halt is raised, for the reason line. "{n}" and "{length}" stand
  // for the figures of HaltDetail, "{name}" for the file's name, "{path}"
  // for its host path (which then stays out of the line's start).
  std::string_view reason;
  // The same without "{n}", for a raiser that has no figure to give.
  std::string_view reason_without_figures = {};
  bool allows(int choice) const { return choice >= 0 && choice <= 3 && (choices >> choice) & 1; }
};

// The entry for a halt code; every code the suite raises is listed. An
// unknown code is a programming error (all four choices, plain display).
const HaltInfo& halt_info(HaltCode code);

// What the operation that halts knows beyond the code, for the reason line.
struct HaltDetail {
  std::string host_path;   // the host file concerned, where there is one
  std::string error_text;  // the system's own error text, or what is wrong with the content
  int64_t count = -1;      // 81: bytes left over; 82: the line's length; 28, 30: the record number
  int record_length = 0;   // 81, 82: the file's record length
};

// The reason line: what failed, on which file (its name and host path), why,
// and the system's error text, in plain words on one line. `file_name` is
// the declared name (trailing blanks are dropped); empty: no file.
std::string halt_reason_line(const HaltInfo& info, std::string_view file_name, char step, int statement,
                             const HaltDetail& detail);

// The reason line of the critical device error prompt.
std::string critical_error_reason_line(std::string_view file_name, const HaltDetail& detail);

// Row 24: "HALT EXIT #: " and the code at column 11, then the file name or
// the step letter and statement number as the kind asks. 80 characters.
std::string halt_row24(const HaltInfo& info, std::string_view file_name8, char step, int statement);
// Row 25: the texts of the allowed choices from column 11. 80 characters.
std::string halt_row25(const HaltInfo& info);

// The line that records the answer where the halt stood in a flow of lines:
// "halt 81 on INFILE1 answered 0 - CONTINUE".
std::string halt_answer_line(const HaltInfo& info, std::string_view file_name, Choice choice);
// The same for a halt that a signal ended before it was answered.
std::string halt_unanswered_line(const HaltInfo& info, std::string_view file_name);

}  // namespace fw
