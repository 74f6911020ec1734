// The screen record of SYSCMB2, format COPY: every field once, with its
// place in the input record and in the output record. The step routines
// place and take in these fields; screen_record_test.cc checks SYSCMB2.FMT
// against them.
#pragma once

#include <array>

#include "framework/screen/screen_record.h"

namespace combine_prompt::screen_record {

using fw::ScreenRecordField;

inline constexpr int kRecordLength = 91;

// In the order of the format's fields. The bounds and the third number are
// shown through the edit word "        0", and taken in as numbers.
inline constexpr ScreenRecordField kRecordCode{"record code", 1, 0, 1};  // "1", a constant of the format
inline constexpr ScreenRecordField kFromName{"from-file name", 2, 1, 8};
inline constexpr ScreenRecordField kFromExtension{"from-file extension", 10, 9, 3};
inline constexpr ScreenRecordField kLowerBound{"lower bound", 13, 12, 9};
inline constexpr ScreenRecordField kUpperBound{"upper bound", 22, 21, 9};
inline constexpr ScreenRecordField kToName{"to-file name", 31, 30, 8};
inline constexpr ScreenRecordField kToExtension{"to-file extension", 39, 38, 3};
inline constexpr ScreenRecordField kThirdNumber{"third number", 42, 41, 9};
inline constexpr ScreenRecordField kOption{"option", 51, 50, 2};
inline constexpr ScreenRecordField kMessage{"message", 0, 52, 40};

inline constexpr std::array kFields{kRecordCode, kFromName,    kFromExtension, kLowerBound, kUpperBound,
                                    kToName,     kToExtension, kThirdNumber,   kOption,     kMessage};

}  // namespace combine_prompt::screen_record
