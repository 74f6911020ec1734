#include <gtest/gtest.h>

#include <string>

#include "framework/fields/field.h"
#include "framework/fields/test_field.h"

namespace fw {
namespace {

using testing::TestField;

constexpr const char* kInvalid = "invalid";

struct Case {
  const char* input;
  int length;
  int decimals;
  const char* expected;  // field bytes afterwards, or kInvalid
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << '"' << c.input << "\" into " << c.length << "," << c.decimals;
}

// The field starts as all 7s so that an invalid reading shows it unchanged.
void check(const Case& c) {
  TestField field(std::string(static_cast<size_t>(c.length), '7'), c.decimals);
  const std::string input = c.input;
  const Outcome outcome = take_in_numeric(input.data(), 1, static_cast<int>(input.size()), field);
  EXPECT_TRUE(field.fence_intact()) << c;
  if (std::string(c.expected) == kInvalid) {
    EXPECT_EQ(outcome, Outcome::kInvalidNumeric) << c;
    EXPECT_EQ(field.bytes(), std::string(static_cast<size_t>(c.length), '7')) << c;
  } else {
    EXPECT_EQ(outcome, Outcome::kOk) << c;
    EXPECT_EQ(field.bytes(), c.expected) << c;
  }
}

class NumericInput : public ::testing::TestWithParam<Case> {};
TEST_P(NumericInput, Reads) { check(GetParam()); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(WholeNumbers, NumericInput, ::testing::Values(
    Case{"000012345", 9, 0, "000012345"},
    Case{"    12345", 9, 0, "000012345"},
    Case{"12345    ", 9, 0, "123450000"},  // a blank after the digits counts as 0
    Case{"12       ", 9, 0, "120000000"},
    Case{"         ", 9, 0, "000000000"},
    Case{"", 9, 0, "000000000"},
    Case{"1,234", 9, 0, "000001234"},
    Case{",,1,,2,", 9, 0, "000000012"},
    Case{"+12", 9, 0, "000000012"},
    Case{"12+", 9, 0, "000000012"},
    Case{"$12", 9, 0, "000000012"},
    Case{"$,12", 9, 0, "000000012"},
    Case{"$+12", 9, 0, "000000012"},
    Case{"000000000000012", 2, 0, "12"},  // leading zeros take no place
    Case{"999999999999999", 15, 0, "999999999999999"},
    Case{"7", 1, 0, "7"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signs, NumericInput, ::testing::Values(
    Case{"-12", 9, 0, "00000001K"},
    Case{"12-", 9, 0, "00000001K"},
    Case{"1K", 9, 0, "00000001K"},
    Case{"1k", 9, 0, "00000001K"},  // letters are upper-cased
    Case{"1}", 9, 0, "00000001}"},
    Case{"1R", 9, 0, "00000001R"},
    Case{"1A", 9, 0, "000000011"},
    Case{"1I", 9, 0, "000000019"},
    Case{"12X", 9, 0, "000000128"},  // other letters: their low four bits
    Case{"1Z", 9, 0, "000000010"},   // low four bits 10 lose 10
    Case{"$-12", 9, 0, "00000001K"},
    Case{"-1,2", 9, 0, "00000001K"},
    Case{"12-,,", 9, 0, "00000001K"},
    Case{"1K,", 9, 0, "00000001K"},
    Case{"-12      ", 9, 0, "01200000}"},  // blanks after a leading sign count as zeros
    Case{"K", 1, 0, "K"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(DecimalPoint, NumericInput, ::testing::Values(
    Case{"1.", 2, 0, "01"},
    Case{"123.", 2, 0, kInvalid},
    Case{"1.5", 5, 2, "00150"},
    Case{"123.45", 5, 2, "12345"},
    Case{"12.345", 5, 2, "01234"},  // extra decimals dropped, not rounded
    Case{"1234.5", 5, 2, kInvalid},
    Case{".05", 5, 2, "00005"},
    Case{"0.05", 5, 2, "00005"},  // zeros after the point are decimal places
    Case{"000.5", 5, 2, "00050"},
    Case{"12", 5, 2, "00012"},  // without a point the last digits are the decimals
    Case{"1.5  ", 5, 2, "00150"},
    Case{"$1.50", 5, 2, "00150"},
    Case{"-1.5", 5, 2, "0015}"},
    Case{"1.5-", 5, 2, "0015}"},
    Case{"-.5", 5, 2, "0005}"},
    Case{"1.2K", 5, 2, "0012K"},
    Case{".5", 3, 3, "500"},
    Case{"1.5", 3, 3, kInvalid},
    Case{"1.2345", 9, 0, "000000001"},
    Case{"1,234.5", 9, 2, "000123450"}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Invalid, NumericInput, ::testing::Values(
    Case{"12 3", 9, 0, kInvalid},  // after a trailing blank only blanks and commas
    Case{"12X      ", 9, 0, kInvalid},
    Case{"1K       ", 9, 0, kInvalid},
    Case{"12-      ", 9, 0, kInvalid},
    Case{"--12", 9, 0, kInvalid},
    Case{"-+12", 9, 0, kInvalid},
    Case{"+1-", 9, 0, kInvalid},
    Case{"-1K", 9, 0, kInvalid},
    Case{"12$", 9, 0, kInvalid},
    Case{"$$1", 9, 0, kInvalid},
    Case{"$ 1", 9, 0, kInvalid},
    Case{"1.2.3", 9, 2, kInvalid},
    Case{"-1.2.", 9, 2, kInvalid},
    Case{"1K2", 9, 0, kInvalid},
    Case{"12-3", 9, 0, kInvalid},
    Case{"12*", 9, 0, kInvalid},
    Case{"1\t", 9, 0, kInvalid},
    Case{"\xB1", 9, 0, kInvalid},
    Case{"123", 2, 0, kInvalid},  // more digits than the field holds
    Case{"1234567890123456", 15, 0, kInvalid}));
// clang-format on

TEST(NumericInputPosition, ReadsFromTheGivenPositionOnly) {
  const std::string record = "XX-42YY";
  TestField field("000", 0);
  EXPECT_EQ(take_in_numeric(record.data(), 3, 3, field), Outcome::kOk);
  EXPECT_EQ(field.bytes(), "04K");
}

}  // namespace
}  // namespace fw
