// The screen record of SYSDIV2, format COPY: every field once, with its
// place in the input record and in the output record. The step routines
// place and take in these fields; screen_record_test.cc checks SYSDIV2.FMT
// against them.
#pragma once

#include <array>

#include "framework/screen/screen_record.h"

namespace divide_prompt::screen_record {

using fw::ScreenRecordField;

inline constexpr int kRecordLength = 91;

// In the order of the format's fields.
inline constexpr ScreenRecordField kRecordCode{"record code", 1, 0, 1};  // "1", a constant of the format
inline constexpr ScreenRecordField kFileName{"file name", 2, 1, 12};
inline constexpr ScreenRecordField kPath{"path", 14, 13, 25};
inline constexpr ScreenRecordField kDriveType{"floppy drive type", 39, 38, 1};
inline constexpr ScreenRecordField kOption{"option", 40, 39, 2};
inline constexpr ScreenRecordField kMessage{"message", 0, 41, 40};

inline constexpr std::array kFields{kRecordCode, kFileName, kPath, kDriveType, kOption, kMessage};

// The path's last character, taken in on its own as well: the entry tests
// look at it for a final "\".
inline constexpr ScreenRecordField kPathEnd{"path end character", kPath.input_position + kPath.length - 1, 0, 1};

}  // namespace divide_prompt::screen_record
