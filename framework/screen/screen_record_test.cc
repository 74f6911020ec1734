/*
 * Checks one small format against a matching field table, then changes one thing at a time and
 * compares the exact message. The format mixes the cases that do and do not take a place in the
 * input and output records.
 */
#include "framework/screen/screen_record.h"

#include <gtest/gtest.h>

#include <array>

#include "framework/screen/format_parser.h"

namespace fw {
namespace {

const char* kFormat =
    "format A\n"
    "  input 1 80 1 text=\"1\" protect hidden\n"  // input only: a constant takes no output
    "  text 2 1 \"CAPTION\"\n"                    // neither
    "  input 3 1 4\n"
    "  output 4 1 5 show=30\n"     // output data, met or not
    "  output 5 1 6 show=never\n"  // takes nothing
    "  input 6 1 2 text-unless=\"XX\" show=31\n"
    "end\n";

// Input runs 1, 2 to 5, 6 to 7; output runs 1 to 4, 5 to 9, 10 to 11. The caption and the never
// shown field have no entry.
constexpr std::array<ScreenRecordField, 4> kFields{{
    {"code", 1, 0, 1},
    {"entry", 2, 1, 4},
    {"shown", 0, 5, 5},
    {"other", 6, 10, 2},
}};

Format parsed() {
  FormatDirectory formats;
  FormatParseError error;
  EXPECT_TRUE(parse_format_file(kFormat, &formats, &error)) << error.message;
  return formats.at(format_key("A"));
}

TEST(ScreenRecord, LaysOutInputAndOutputAsTheFormatTakesThem) {
  EXPECT_EQ(screen_record_differences(parsed(), kFields, 20), "");
}

TEST(ScreenRecord, NamesEveryFieldThatDiffers) {
  std::array<ScreenRecordField, 4> moved = kFields;
  moved[1].output_position = 2;
  EXPECT_EQ(screen_record_differences(parsed(), moved, 20),
            "entry: the program has input 2, output 2, length 4, the format input 2, output 1, length 4\n");
  // Without "other" the table is one entry short, and the format's extra field is described by
  // position only.
  EXPECT_EQ(screen_record_differences(parsed(), std::span(kFields).first(3), 20),
            "the format has a field more: input 6, output 10, length 2\n");
  // Positions still agree here; only the end of "other", at 11, exceeds the shorter record.
  EXPECT_EQ(screen_record_differences(parsed(), kFields, 10), "other runs past the record of 10\n");
}

}  // namespace
}  // namespace fw
