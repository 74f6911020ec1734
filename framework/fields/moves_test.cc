/*
 * Checks moves, fills, placing and edited output against literal expected bytes. The three
 * field-to-field moves share one parameterised body that picks the move from its case, and edited
 * output has a table of its own; array moves, fill and place are tested singly. Expected values
 * span the whole target or record, so bytes that should stay untouched are checked along with
 * those written.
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

enum class Move { kRight, kLeft, kNumeric };

struct Case {
  const char* name;
  Move move;
  const char* source;
  const char* target;
  const char* expected;
};

class Moves : public ::testing::TestWithParam<Case> {};

TEST_P(Moves, Copy) {
  const Case& c = GetParam();
  // Fresh fields for each case, since the move overwrites the target.
  TestField source = Num(c.source);
  TestField target = Num(c.target);
  switch (c.move) {
    case Move::kRight: move_right(source, target); break;
    case Move::kLeft: move_left(source, target); break;
    case Move::kNumeric: move_numeric(source, target); break;
  }
  EXPECT_EQ(target.bytes(), c.expected) << c.name;
  EXPECT_TRUE(target.fence_intact()) << c.name;
}

// PrintToStringParamName turns this output into the test's name, so names must be unique within a
// suite and hold only letters, digits and underscores.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bytes, Moves, ::testing::Values(
    Case{"RightLongerSource", Move::kRight, "ABCDE", "XYZ", "CDE"},
    Case{"RightShorterSource", Move::kRight, "AB", "XYZ", "XAB"},
    Case{"RightUnchanged", Move::kRight, "1 }", "999", "1 }"},
    Case{"LeftShorterSource", Move::kLeft, "AB", "XYZ", "ABZ"},
    Case{"LeftLongerSource", Move::kLeft, "ABCDE", "XYZ", "ABC"}),
    ::testing::PrintToStringParamName());
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Numeric, Moves, ::testing::Values(
    Case{"Digits", Move::kNumeric, "123", "999", "123"},
    Case{"BlankBecomesZero", Move::kNumeric, "1 3", "999", "103"},
    Case{"LowFourBits", Move::kNumeric, "A2C", "999", "123"},
    Case{"KeepsNegative", Move::kNumeric, "12J", "999", "12J"},
    Case{"KeepsNegativeZero", Move::kNumeric, "12}", "999", "12}"},
    Case{"InnerSignLettersAreDigits", Move::kNumeric, "J2K", "999", "02K"},
    Case{"LongerSource", Move::kNumeric, "1234N", "999", "34N"},
    Case{"ShorterSourceLeavesHighDigits", Move::kNumeric, "2K", "999", "92K"}),
    ::testing::PrintToStringParamName());
// clang-format on

TEST(MoveArray, FromTheCurrentElement) {
  Array<3, 2> pairs;
  take_in_array("AABBCC", 1, 6, pairs);
  // Elements 2 and 3 supply four bytes, so the last two X's of the six-byte target must survive.
  pairs.set_current(2);
  TestField longer = Chr("XXXXXX");
  move_array(pairs, longer);
  EXPECT_EQ(longer.bytes(), "BBCCXX");
  pairs.set_current(1);
  // Here the target is the limit: three of the six bytes fit, and the move stops in the middle of
  // the second element.
  TestField shorter = Chr("ZZZ");
  move_array(pairs, shorter);
  EXPECT_EQ(shorter.bytes(), "AAB");
  EXPECT_TRUE(longer.fence_intact() && shorter.fence_intact());
}

TEST(MoveArray, InvalidCurrentElementMovesNothing) {
  Array<2, 1> pair;
  // One past the last of the two elements, the nearest invalid value above the range.
  pair.set_current(3);
  TestField target = Chr("XY");
  move_array(pair, target);
  EXPECT_EQ(target.bytes(), "XY");
}

TEST(Fill, SetsEveryByte) {
  std::string record = "abcdef";
  // Starts at "b" and covers four bytes, so "a" and "f" show that neither end is overrun.
  fill(record.data() + 1, 4, ' ');
  EXPECT_EQ(record, "a    f");
}

TEST(Place, CopiesUnchangedAtThePosition) {
  std::string record(8, '.');
  // Position 3 is index 2. The "J" must arrive as it is, with its sign still in the last byte.
  place(record.data(), 3, Num("12J"));
  EXPECT_EQ(record, "..12J...");
}

struct EditCase {
  const char* digits;
  const char* edit_word;
  const char* shown;
};

class PlaceEdited : public ::testing::TestWithParam<EditCase> {};

TEST_P(PlaceEdited, SuppressesLeadingZeros) {
  const EditCase& c = GetParam();
  // The record is one "?" for each byte of the edit word between two marks. Position 2 is the byte
  // just after "<", so a "?" left over shows an unwritten byte and a lost mark shows a write
  // outside.
  std::string record = "<" + std::string(std::string_view(c.edit_word).size(), '?') + ">";
  place_edited(record.data(), 2, c.edit_word, Num(c.digits));
  EXPECT_EQ(record, "<" + std::string(c.shown) + ">") << c.digits << " through \"" << c.edit_word << '"';
}

// Used only to describe a case in test output; this suite is instantiated without a name
// generator, so blanks and quotes are fine here.
void PrintTo(const EditCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(c.digits)) << " edited with "
       << ::testing::PrintToString(std::string(c.edit_word));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EditWords, PlaceEdited, ::testing::Values(
    EditCase{"000000512", "        0", "      512"},
    EditCase{"000000000", "        0", "         "},
    EditCase{"123456789", "        0", "123456789"},
    EditCase{"00000051J", "        0", "      511"},
    EditCase{"10000000}", "        0", "100000000"},
    EditCase{"00000000J", "        0", "        1"},
    EditCase{"   000005", "        0", "        5"},
    EditCase{"000000000", "    0    ", "     0000"},  // suppression ends at the zero
    EditCase{"000001234", "   ,   0 ", "     1234"},
    EditCase{"001234567", "   ,   0 ", " 12,34567"},
    EditCase{"512", "        0", "      512"},  // digits fill positions from the right
    EditCase{"000000512", "  0", "512"}));
// clang-format on

}  // namespace
}  // namespace fw
