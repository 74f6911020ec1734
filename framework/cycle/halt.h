// Halt codes, what their display adds, the choices they allow, and the two
// rows of the halt display.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

enum class HaltKind { kFile, kStatement, kPlain };

enum Choice : uint8_t { kContinue = 0, kSkip = 1, kControlledAbort = 2, kAbort = 3 };

struct HaltInfo {
  int code;
  HaltKind kind;
  uint8_t choices;  // bit n set: choice n allowed
  bool allows(int choice) const { return choice >= 0 && choice <= 3 && (choices >> choice) & 1; }
};

// The entry for a halt code; every code the suite raises is listed. An
// unknown code is a programming error (all four choices, plain display).
const HaltInfo& halt_info(int code);

// Row 24: "HALT EXIT #: " and the code at column 11, then the file name or
// the step letter and statement number as the kind asks. 80 characters.
std::string halt_row24(const HaltInfo& info, std::string_view file_name8, char step, int statement);
// Row 25: the texts of the allowed choices from column 11. 80 characters.
std::string halt_row25(const HaltInfo& info);

}  // namespace fw
