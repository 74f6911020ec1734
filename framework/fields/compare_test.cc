/*
 * Checks the order compare3 gives two fields, how compare turns an order into a yes or no, and how
 * look_up_equal moves an array's current index. The order cases are table rows in a character and
 * a numeric set, run through one parameterised body. They call compare3 directly, so the fast
 * paths of compare play no part in them. The look-up tests fill an array from a record first, then
 * search it and read the index back.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/fields/field.h"
#include "framework/fields/test_field.h"

namespace fw {
namespace {

using testing::Chr;
using testing::Num;
using testing::TestField;

struct Case {
  const char* name;
  std::string first;
  int first_decimals;  // kCharacter for a character field
  std::string second;
  int second_decimals;
  // Matched exactly, not just by sign: a result of -5 would fail a row that expects -1.
  int order;
};

class Compare3 : public ::testing::TestWithParam<Case> {};

TEST_P(Compare3, Orders) {
  const Case& c = GetParam();
  TestField first(c.first, c.first_decimals);
  TestField second(c.second, c.second_decimals);
  EXPECT_EQ(compare3(first, second), c.order) << c.name;
}

constexpr int C = kCharacter;

// PrintToStringParamName builds each test's name from this output, so a row's name must be unique
// within its set and hold only letters, digits and underscores.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Characters, Compare3, ::testing::Values(
    Case{"Same", "AB", C, "AB", C, 0},
    Case{"ShorterPaddedWithBlanks", "AB", C, "AB   ", C, 0},
    Case{"LongerWithNonBlank", "AB", C, "AB C", C, -1},
    Case{"LongerFirst", "AB C", C, "AB", C, 1},
    Case{"RemainderBelowBlank", "AB\x01", C, "AB", C, -1},
    Case{"FirstDifferenceDecides", "AZ", C, "BA", C, -1},
    Case{"LineFeedCountsAsOne", "\x0A", C, "\x01", C, 0},
    Case{"LineFeedBelowTwo", "\x0A", C, "\x02", C, -1},
    Case{"LineFeedAboveNul", "\x0A", C, std::string(1, '\0'), C, 1},
    Case{"LineFeedInRemainder", "A", C, "A\x0A", C, 1},
    Case{"HighBytesAreLarge", "\xFF", C, "A", C, 1},
    Case{"CharacterAgainstNumeric", "12", C, "12", 0, 0}),
    ::testing::PrintToStringParamName());
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Numbers, Compare3, ::testing::Values(
    Case{"MinusOneBelowZero", "00J", 0, "000", 0, -1},
    Case{"LargerMagnitudeNegativeIsLess", "00K", 0, "00J", 0, -1},
    Case{"NegativeBelowPositive", "99R", 0, "001", 0, -1},
    Case{"NegativeZeroEqualsZero", "00}", 0, "000", 0, 0},
    Case{"PointsAligned", "0150", 2, "15", 1, 0},
    Case{"LengthsDiffer", "5", 0, "0004", 0, 1},
    Case{"DecimalsMatter", "5", 1, "1", 0, -1},
    Case{"BlanksCountAsZeros", "  5", 0, "005", 0, 0},
    Case{"FifteenDecimalsAgainstFifteenDigits", "000000000000001", 15, "999999999999999", 0, -1}),
    ::testing::PrintToStringParamName());
// clang-format on

TEST(Compare, Conditions) {
  struct Row {
    Condition condition;
    // The answers expected when the first field is below, the same as or above the second.
    bool less, equal, greater;
  };
  // clang-format off
  const Row rows[] = {
      {Condition::kEqual, false, true, false},        {Condition::kGreaterOrEqual, false, true, true},
      {Condition::kGreater, false, false, true},      {Condition::kLessOrEqual, true, true, false},
      {Condition::kLess, true, false, false},         {Condition::kNotEqual, true, false, true},
  };
  // clang-format on
  TestField one = Num("1");
  // One digit is under the four that plain_number_order needs, so quick_order leaves these pairs
  // undecided and compare3 orders them.
  TestField two = Num("2");
  for (const Row& row : rows) {
    EXPECT_EQ(compare(one, two, row.condition), row.less);
    EXPECT_EQ(compare(one, one, row.condition), row.equal);
    EXPECT_EQ(compare(two, one, row.condition), row.greater);
  }
}

TEST(LookUpEqual, FindsTheElementAndMakesItCurrent) {
  Array<2, 2, 0> values;
  // Positions 1 to 4 split into the elements "01" and "99"; the index counts from 1, so "99" is
  // element 2.
  take_in_array("0199", 1, 4, values);
  TestField found = Num("99");
  EXPECT_TRUE(look_up_equal(found, values));
  EXPECT_EQ(values.current_index(), 2);
}

TEST(LookUpEqual, NotFoundLeavesTheCurrentElement) {
  Array<2, 2, 0> values;
  take_in_array("0199", 1, 4, values);
  // Set before the search so that a miss which moved the index elsewhere would show.
  values.set_current(2);
  TestField missing = Num("50");
  EXPECT_FALSE(look_up_equal(missing, values));
  EXPECT_EQ(values.current_index(), 2);
}

TEST(LookUpEqual, FirstOfEqualElements) {
  Array<3, 1> letters;
  // Elements 2 and 3 both match, so an index of 2 shows that the lower one wins.
  take_in_array("ABB", 1, 3, letters);
  TestField b = Chr("B  ");  // the element counts as padded with blanks
  EXPECT_TRUE(look_up_equal(b, letters));
  EXPECT_EQ(letters.current_index(), 2);
}

}  // namespace
}  // namespace fw
