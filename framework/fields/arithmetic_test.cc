/*
 * Checks decimal arithmetic byte by byte, mostly from tables of cases. A case's operands are built
 * as fields from raw digits, the operation stores into a prefilled result, and both the bytes and
 * the reported sign are compared. Negative values carry their sign in the last character: } is a
 * negative 0 and J to R are negative 1 to 9, so "00J" is -1 and "01}" is -10. Divisions that must
 * fail have their own table, because there the result and sign have to stay untouched.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/fields/field.h"
#include "framework/fields/test_field.h"

namespace fw {
namespace {

using testing::Num;
using testing::TestField;

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

struct Operand {
  // The bytes as they lie in the field, whose length is the length of this string. A blank counts
  // as zero: " 1 " is 10, and adding 1 gives "011".
  const char* digits;
  // How many of the last digits are decimals: "125" with 2 is 1.25. It may exceed the length, as
  // in the zero "0" with 2.
  int decimals;
};

// One operation with its exact stored outcome. The name becomes part of the test's name, so it
// must be unique within its table and hold no blanks or punctuation.
struct Case {
  const char* name;
  Op op;
  Operand a;
  Operand b;
  // Digits that do not fit are dropped from the high end without an error: 999999744 + 512 is
  // 1000000256, which nine digits store as 000000256.
  int result_length;
  // Operands are aligned before the sum is fitted to these decimals: 1.25 + 0.5 is 1.75, stored as
  // "0175" in four digits with two decimals.
  int result_decimals;
  // Rounds by the first dropped digit alone, away from zero. To one decimal, 1.25 gives "013", but
  // 1.249 gives "012" because the 9 is not looked at. The negative 1.25, "12N", gives "01L".
  // Without it the extra decimals are cut off.
  bool half_adjust;
  // Includes leading zeros and the sign character, so a wrong sign on a right number still fails.
  const char* expected;
  // The sign of what was stored, not of the exact value: 999 + 1 in three digits leaves "000" and
  // reports zero, and so does -0.04 cut to one decimal.
  Sign sign;
};

// The tables name their tests by printing the parameter, and this is what makes that print the
// name alone.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// Gives the four operations one shape. Three return the sign directly, while division returns an
// outcome and hands the sign back through a pointer, so it is dealt with after the switch.
Sign apply(Op op, FieldRef a, FieldRef b, FieldRef result, bool half_adjust) {
  switch (op) {
    case Op::kAdd: return add(a, b, result, half_adjust);
    case Op::kSubtract: return subtract(a, b, result, half_adjust);
    case Op::kMultiply: return multiply(a, b, result, half_adjust);
    case Op::kDivide: break;
  }
  // Division carries one digit more than the result keeps when it half adjusts: 2 / 3 to two
  // decimals is worked out as 666 thousandths and stored as "067", against "066" without it.
  Sign sign = Sign::kZero;
  EXPECT_EQ(divide(a, b, result, half_adjust, &sign), Outcome::kOk);
  return sign;
}

class Arithmetic : public ::testing::TestWithParam<Case> {};

// The result starts as 5s, so every digit must be written.
TEST_P(Arithmetic, StoresAndReportsSign) {
  const Case& c = GetParam();
  TestField a = Num(c.a.digits, c.a.decimals);
  TestField b = Num(c.b.digits, c.b.decimals);
  // The string of 5s also fixes the field's length, which is why the length is given as a count.
  TestField result = Num(std::string(static_cast<size_t>(c.result_length), '5'), c.result_decimals);
  EXPECT_EQ(apply(c.op, a, b, result, c.half_adjust), c.sign);
  EXPECT_EQ(result.bytes(), c.expected);
  EXPECT_TRUE(result.fence_intact());
}

constexpr Sign kPos = Sign::kPositive;
constexpr Sign kNeg = Sign::kNegative;
constexpr Sign kZero = Sign::kZero;

// clang-format off
INSTANTIATE_TEST_SUITE_P(AddSubtract, Arithmetic, ::testing::Values(
    Case{"HighDigitsDropped", Op::kAdd, {"999999744", 0}, {"512", 0}, 9, 0, false, "000000256", kPos},
    Case{"ToZero", Op::kSubtract, {"005", 0}, {"5", 0}, 3, 0, false, "000", kZero},
    Case{"BelowZero", Op::kSubtract, {"005", 0}, {"6", 0}, 3, 0, false, "00J", kNeg},
    Case{"TwoNegatives", Op::kAdd, {"00J", 0}, {"00J", 0}, 3, 0, false, "00K", kNeg},
    Case{"MixedSigns", Op::kAdd, {"00N", 0}, {"003", 0}, 3, 0, false, "00K", kNeg},
    Case{"NegativeZeroDigit", Op::kSubtract, {"010", 0}, {"020", 0}, 3, 0, false, "01}", kNeg},
    Case{"MinusMinus", Op::kSubtract, {"003", 0}, {"00N", 0}, 3, 0, false, "008", kPos},
    Case{"NegativeKeepsLowDigits", Op::kSubtract, {"000000001", 0}, {"999999999", 0}, 9, 0, false,
         "99999999Q", kNeg},
    Case{"DropToZeroIsPositive", Op::kAdd, {"999", 0}, {"1", 0}, 3, 0, false, "000", kZero},
    Case{"BlankCountsAsZero", Op::kAdd, {" 1 ", 0}, {"1", 0}, 3, 0, false, "011", kPos},
    Case{"DecimalsAligned", Op::kAdd, {"125", 2}, {"05", 1}, 4, 2, false, "0175", kPos},
    Case{"WholePlusFraction", Op::kAdd, {"05", 1}, {"1", 0}, 3, 1, false, "015", kPos},
    Case{"ExtraDecimalsDropped", Op::kAdd, {"125", 2}, {"0", 0}, 3, 1, false, "012", kPos},
    Case{"HalfAdjustUp", Op::kAdd, {"125", 2}, {"0", 0}, 3, 1, true, "013", kPos},
    Case{"HalfAdjustDown", Op::kAdd, {"124", 2}, {"0", 0}, 3, 1, true, "012", kPos},
    Case{"HalfAdjustNegative", Op::kAdd, {"12N", 2}, {"0", 0}, 3, 1, true, "01L", kNeg},
    Case{"HalfAdjustCarries", Op::kAdd, {"9995", 3}, {"0", 0}, 4, 2, true, "1000", kPos},
    Case{"HalfAdjustOnlyFirstDroppedDigit", Op::kAdd, {"1249", 3}, {"0", 0}, 3, 1, true, "012", kPos},
    Case{"SmallNegativeTruncatesToZero", Op::kAdd, {"0M", 2}, {"0", 0}, 2, 1, false, "00", kZero},
    Case{"SmallNegativeRoundsAway", Op::kAdd, {"0N", 2}, {"0", 0}, 2, 1, true, "0J", kNeg},
    Case{"FullWidth", Op::kAdd, {"999999999999999", 15}, {"999999999999999", 0}, 15, 15, false,
         "999999999999999", kPos},
    Case{"FullWidthCarry", Op::kAdd, {"999999999999999", 0}, {"000000000000001", 15}, 15, 15, true,
         "000000000000001", kPos}),
    ::testing::PrintToStringParamName());
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Multiply, Arithmetic, ::testing::Values(
    Case{"Whole", Op::kMultiply, {"012", 0}, {"012", 0}, 3, 0, false, "144", kPos},
    Case{"Signs", Op::kMultiply, {"00L", 0}, {"4", 0}, 3, 0, false, "01K", kNeg},
    Case{"BothNegative", Op::kMultiply, {"00L", 0}, {"M", 0}, 3, 0, false, "012", kPos},
    Case{"ByZeroNegative", Op::kMultiply, {"00L", 0}, {"0", 0}, 3, 0, false, "000", kZero},
    Case{"Overflow", Op::kMultiply, {"999999999", 0}, {"999999999", 0}, 9, 0, false, "000000001", kPos},
    Case{"Decimals", Op::kMultiply, {"15", 1}, {"225", 2}, 5, 2, false, "00337", kPos},
    Case{"DecimalsHalfAdjust", Op::kMultiply, {"15", 1}, {"225", 2}, 5, 2, true, "00338", kPos},
    Case{"WidestWhole", Op::kMultiply, {"999999999999999", 0}, {"999999999999999", 0}, 15, 0, false,
         "000000000000001", kPos},
    Case{"WidestFraction", Op::kMultiply, {"999999999999999", 15}, {"999999999999999", 15}, 15, 15, true,
         "999999999999998", kPos},
    Case{"ThirtyDecimalsHalfAdjust", Op::kMultiply, {"000000000000005", 15}, {"100000000000000", 15}, 15, 15,
         true, "000000000000001", kPos}),
    ::testing::PrintToStringParamName());
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Divide, Arithmetic, ::testing::Values(
    Case{"Truncates", Op::kDivide, {"10", 0}, {"3", 0}, 5, 2, false, "00333", kPos},
    Case{"HalfAdjust", Op::kDivide, {"2", 0}, {"3", 0}, 3, 2, true, "067", kPos},
    Case{"NoHalfAdjust", Op::kDivide, {"2", 0}, {"3", 0}, 3, 2, false, "066", kPos},
    Case{"Decimals", Op::kDivide, {"15", 1}, {"025", 2}, 3, 0, false, "006", kPos},
    Case{"WholeQuotientOfSizes", Op::kDivide, {"001106944", 0}, {"3548", 0}, 9, 0, false, "000000311", kPos},
    Case{"NegativeTowardZero", Op::kDivide, {"00P", 0}, {"2", 0}, 3, 0, false, "00L", kNeg},
    Case{"NegativeHalfAdjust", Op::kDivide, {"00P", 0}, {"2", 0}, 3, 0, true, "00M", kNeg},
    Case{"BothNegative", Op::kDivide, {"00P", 0}, {"K", 0}, 3, 0, false, "003", kPos},
    Case{"TruncatedToZero", Op::kDivide, {"00J", 0}, {"3", 0}, 3, 0, false, "000", kZero},
    Case{"HighDigitsDropped", Op::kDivide, {"012345678901", 0}, {"1", 0}, 9, 0, false, "345678901", kPos},
    Case{"FifteenIntegerDigits", Op::kDivide, {"999999999999999", 15}, {"000000000000001", 15}, 15, 0, false,
         "999999999999999", kPos},
    Case{"FifteenIntegerDigitsKeptDecimalsOnly", Op::kDivide, {"999999999999999", 15}, {"000000000000001", 15},
         15, 15, true, "000000000000000", kZero},
    Case{"TinyQuotient", Op::kDivide, {"000000000000001", 15}, {"999999999999999", 0}, 15, 15, false,
         "000000000000000", kZero},
    Case{"ManyDecimals", Op::kDivide, {"1", 0}, {"7", 0}, 15, 15, true, "142857142857143", kPos}),
    ::testing::PrintToStringParamName());
// clang-format on

struct FailedDivide {
  // Printed as the test's name and added to each failed check.
  const char* name;
  Operand a;
  // A zero divisor is refused whatever its sign or decimals, "00}" included. That test comes
  // before the size test, so 0 / 0 counts as a division by zero.
  Operand b;
  // The size limit is on the whole part of the quotient and not on the result's length.
  // 100000000000000 / 0.1 is exactly 10 to the 15th and is refused, whereas a quotient of fifteen
  // 9s is accepted in the table above.
  Outcome outcome;
};

class DivideFails : public ::testing::TestWithParam<FailedDivide> {};

// The sign starts as negative and the result as 12345, so a store of zero or of a positive
// quotient would show.
TEST_P(DivideFails, LeavesResultAndSign) {
  const FailedDivide& c = GetParam();
  TestField a = Num(c.a.digits, c.a.decimals);
  TestField b = Num(c.b.digits, c.b.decimals);
  TestField result = Num("12345", 0);
  Sign sign = Sign::kNegative;
  EXPECT_EQ(divide(a, b, result, false, &sign), c.outcome) << c.name;
  // The second call checks that the sign pointer may be null and that half adjust does not change
  // the outcome.
  EXPECT_EQ(divide(a, b, result, true, nullptr), c.outcome) << c.name;
  EXPECT_EQ(result.bytes(), "12345") << c.name;
  EXPECT_EQ(sign, Sign::kNegative) << c.name;
}

// The test library finds this by its name and argument types, so it does for these cases what the
// stream operator does for the others.
void PrintTo(const FailedDivide& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Outcomes, DivideFails, ::testing::Values(
    FailedDivide{"ByZeros", {"12", 0}, {"000", 0}, Outcome::kDivisionByZero},
    FailedDivide{"ByNegativeZero", {"12", 0}, {"00}", 0}, Outcome::kDivisionByZero},
    FailedDivide{"ZeroByZero", {"0", 0}, {"0", 2}, Outcome::kDivisionByZero},
    FailedDivide{"SixteenIntegerDigits", {"999999999999999", 0}, {"1", 1}, Outcome::kQuotientTooLarge},
    FailedDivide{"ExactlyTenToFifteen", {"100000000000000", 0}, {"01", 1}, Outcome::kQuotientTooLarge},
    FailedDivide{"Widest", {"999999999999999", 0}, {"000000000000001", 15}, Outcome::kQuotientTooLarge}),
    ::testing::PrintToStringParamName());
// clang-format on

TEST(ZeroAndAdd, StoresTheOperand) {
  TestField result = Num("55555");
  EXPECT_EQ(zero_and_add(Num("12J"), result), Sign::kNegative);
  EXPECT_EQ(result.bytes(), "0012J");  // higher digits of a longer result become zero
}

TEST(ZeroAndAdd, DropsAndRounds) {
  // 11.25 is rounded to 11.3 first and then loses its high digit, since the result has room for
  // two: "13".
  TestField result = Num("55", 1);
  EXPECT_EQ(zero_and_add(Num("1125", 2), result, true), Sign::kPositive);
  EXPECT_EQ(result.bytes(), "13");
}

// The sign character of a negative zero must not reach the result, which is a plain "000".
TEST(ZeroAndAdd, NegativeZeroIsStoredPositive) {
  TestField result = Num("555");
  EXPECT_EQ(zero_and_add(Num("00}"), result), Sign::kZero);
  EXPECT_EQ(result.bytes(), "000");
}

// The same field is both operands and the result. Storing digits before both operands were read
// would spoil the sum 512 + 512 or the product 10 * 10.
TEST(Arithmetic, ResultMayBeAnOperand) {
  TestField total = Num("000000512");
  add(total, total, total);
  EXPECT_EQ(total.bytes(), "000001024");
  TestField count = Num("010");
  multiply(count, count, count);
  EXPECT_EQ(count.bytes(), "100");
}

TEST(SetZero, StoresPositiveZero) {
  // The last byte holds the sign as well as the digit 1, so overwriting it with '0' clears both.
  TestField field = Num("12J", 1);
  set_zero(field);
  EXPECT_EQ(field.bytes(), "000");
}

}  // namespace
}  // namespace fw
