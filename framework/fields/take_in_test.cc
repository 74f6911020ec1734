/*
 * Checks how record parts are taken into character fields and into arrays, by the returned code
 * and by the bytes left behind. Character cases come from a table and use a fenced field, so a
 * write outside it is noticed. Most array tests load the array with other values first, which
 * tells an element that was cleared from one that was left alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/fields/field.h"
#include "framework/fields/test_field.h"

namespace fw {
namespace {

using testing::Chr;
using testing::TestField;

struct CharacterCase {
  const char* record_part;
  const char* before;
  const char* after;
  // 2 when the field ends up all blank, otherwise 0. The field decides, not the part: "  A" cut to
  // two bytes gives 2.
  int result;
};

class TakeInCharacter : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(TakeInCharacter, BlanksThenCopies) {
  const CharacterCase& c = GetParam();
  // The part lies between brackets, so reading a byte too early or too many would bring '<' or '>'
  // into the field.
  const std::string record = std::string("<") + c.record_part + ">";
  TestField field = Chr(c.before);
  EXPECT_EQ(take_in_character(record.data(), 2, static_cast<int>(record.size()) - 2, field), c.result);
  EXPECT_EQ(field.bytes(), c.after);
  EXPECT_TRUE(field.fence_intact());
}

void PrintTo(const CharacterCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(c.record_part)) << " into "
       << ::testing::PrintToString(std::string(c.before));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Parts, TakeInCharacter, ::testing::Values(
    CharacterCase{"ABC", "xxxxx", "ABC  ", 0},
    CharacterCase{"ABCDEF", "xxx", "ABC", 0},
    CharacterCase{"   ", "xxx", "   ", 2},
    CharacterCase{"", "xxx", "   ", 2},
    CharacterCase{"  A", "xx", "  ", 2}));
// clang-format on

TEST(TakeInArray, ShorterPartClearsTheRest) {
  Array<3, 2> pairs;
  take_in_array("xxxx", 1, 4, pairs);
  EXPECT_EQ(take_in_array("AAB", 1, 3, pairs), Outcome::kOk);
  EXPECT_EQ(std::string(pairs.view()), "AAB   ");
}

TEST(TakeInArray, NumericElementsShorterPartGivesZeros) {
  Array<3, 2, 0> numbers;
  take_in_array("999999", 1, 6, numbers);
  // Three bytes over elements of two give the parts "-1", "2" and nothing, so the last element
  // becomes zeros.
  EXPECT_EQ(take_in_array("-12", 1, 3, numbers), Outcome::kOk);
  EXPECT_EQ(std::string(numbers.view()), "0J0200");  // "-1" and "2"
}

TEST(TakeInArray, OneByteElementsFromTheirPositions) {
  Array<9, 1> column;
  const std::string line = "............1,234,567.....";
  EXPECT_EQ(take_in_array(line.data(), 13, 9, column), Outcome::kOk);
  EXPECT_EQ(std::string(column.view()), "1,234,567");
}

TEST(TakeInArray, LongerPartFillsEveryElementAndReports) {
  Array<2, 2> pairs;
  // The array holds 2 * 2 = 4 bytes, so the fifth is reported after both elements are filled.
  EXPECT_EQ(take_in_array("AABBC", 1, 5, pairs), Outcome::kTooMuchData);
  EXPECT_EQ(std::string(pairs.view()), "AABB");
}

TEST(TakeInArray, InvalidNumericElementStopsThere) {
  Array<3, 2, 0> numbers;
  take_in_array("777777", 1, 6, numbers);
  // The second part, "*2", is refused; the third, "12", is then not taken in, and both elements
  // keep their sevens.
  EXPECT_EQ(take_in_array("01*212", 1, 6, numbers), Outcome::kInvalidNumeric);
  EXPECT_EQ(std::string(numbers.view()), "017777");
}

}  // namespace
}  // namespace fw
