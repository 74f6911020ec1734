/*
 * Checks choosing an array element by an index field, reading a field as a whole number, and
 * identifying a record by its bytes. The index cases come from a table, each with a new array, and
 * look at both the outcome and the current index afterwards. The identification tests are tried
 * singly against one record and then as a list.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/fields/field.h"
#include "framework/fields/test_field.h"

namespace fw {
namespace {

using testing::Num;
using testing::TestField;

struct IndexCase {
  // The bytes as stored, where the last may carry the sign: "0J" is -1 and so out of range.
  const char* index;
  int decimals;
  Outcome outcome;
  int current;  // afterwards; starts at 2
};

class SelectElement : public ::testing::TestWithParam<IndexCase> {};

TEST_P(SelectElement, ChecksTheRange) {
  const IndexCase& c = GetParam();
  Array<9, 1> column;
  // No accepted case selects 2, so an index that was wrongly left alone cannot pass for a selected
  // one.
  column.set_current(2);
  TestField index = Num(c.index, c.decimals);
  EXPECT_EQ(select_element(column, index), c.outcome) << c.index;
  EXPECT_EQ(column.current_index(), c.current) << c.index;
}

void PrintTo(const IndexCase& c, std::ostream* out) {
  *out << "index " << ::testing::PrintToString(std::string(c.index)) << " with " << c.decimals << " decimals";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Indexes, SelectElement, ::testing::Values(
    IndexCase{"01", 0, Outcome::kOk, 1},
    IndexCase{"09", 0, Outcome::kOk, 9},
    IndexCase{"05", 0, Outcome::kOk, 5},
    IndexCase{"00", 0, Outcome::kIndexOutOfRange, 2},
    IndexCase{"10", 0, Outcome::kIndexOutOfRange, 2},
    IndexCase{"0J", 0, Outcome::kIndexOutOfRange, 2},
    IndexCase{"99", 0, Outcome::kIndexOutOfRange, 2},
    IndexCase{"999999999999999", 0, Outcome::kIndexOutOfRange, 2},
    IndexCase{"035", 1, Outcome::kOk, 3}));  // the whole part of 3.5
// clang-format on

TEST(WholeValue, DigitsAsAWholeSignedNumber) {
  EXPECT_EQ(whole_value(Num("000000001")), 1);
  // The last byte J stands for the digit 1 and a negative sign, which makes 121 with a minus.
  EXPECT_EQ(whole_value(Num("12J")), -121);
  EXPECT_EQ(whole_value(Num("12345", 2)), 12345);
  // Fifteen nines do not fit in 32 bits, so this also checks the width of the result.
  EXPECT_EQ(whole_value(Num("999999999999999")), 999999999999999LL);
}

TEST(Identify, AllTestsMustHold) {
  // The bytes are 0x41, 0x31 and 0x62. '1' therefore shares its digit with 'A' and 'Q' (0x51), and
  // 'b' shares its zone with 'a' but not with 'B' (0x42).
  const std::string record = "A1b";
  struct Row {
    IdTest test;
    bool holds;
  };
  // clang-format off
  const Row rows[] = {
      {{1, IdKind::kCharEqual, 'A'}, true},     {{1, IdKind::kCharEqual, 'B'}, false},
      {{1, IdKind::kZoneEqual, 'O'}, true},     {{1, IdKind::kZoneEqual, '1'}, false},
      {{2, IdKind::kDigitEqual, 'A'}, true},    {{2, IdKind::kDigitEqual, '2'}, false},
      {{3, IdKind::kCharNotEqual, 'B'}, true},  {{3, IdKind::kCharNotEqual, 'b'}, false},
      {{3, IdKind::kZoneNotEqual, 'B'}, true},  {{3, IdKind::kZoneNotEqual, 'a'}, false},
      {{2, IdKind::kDigitNotEqual, '2'}, true}, {{2, IdKind::kDigitNotEqual, 'Q'}, false},
  };
  // clang-format on
  for (const Row& row : rows) {
    EXPECT_EQ(identify(record.data(), &row.test, 1), row.holds)
        << "position " << row.test.position << " char " << row.test.ch;
  }
  // The first test holds and the second does not, as position 2 has '1'. With a count of 1 the
  // failing test is left out and the answer turns true.
  const IdTest both[] = {{1, IdKind::kCharEqual, 'A'}, {2, IdKind::kCharEqual, '2'}};
  EXPECT_FALSE(identify(record.data(), both, 2));
  EXPECT_TRUE(identify(record.data(), both, 1));
  EXPECT_TRUE(identify(record.data(), nullptr, 0));
}

}  // namespace
}  // namespace fw
