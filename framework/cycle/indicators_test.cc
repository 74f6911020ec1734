/*
 * Tests the indicator table and the evaluation of conditioning lists. The table tests cover the
 * starting state and the filling of a range. The condition cases run each list through both
 * test_conditions on hand-made bytes and Conditions::test on a list built from terms, so a fault
 * in either the evaluation or the encoding shows. The last tests fix the stored bytes and the
 * treatment of numbers beyond the table.
 */
#include "framework/cycle/indicators.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(Indicators, StartWithLevelZeroAndFirstPageOnly) {
  Indicators indicators;
  for (int n = 0; n < ind::kCount; ++n) EXPECT_EQ(indicators.on(n), n == ind::kLevelZero || n == ind::kFirstPage) << n;
}

// Checks both ends of the range and the neighbours just outside it. Clearing 21 to 26 afterwards
// must leave 20 and 27 on, so a fill that is one too long or too short fails on either side.
TEST(Indicators, SetARunInclusively) {
  Indicators indicators;
  indicators.set_range(20, 27, true);
  EXPECT_FALSE(indicators.on(19));
  EXPECT_TRUE(indicators.on(20));
  EXPECT_TRUE(indicators.on(27));
  EXPECT_FALSE(indicators.on(28));
  indicators.set_range(21, 26, false);
  EXPECT_TRUE(indicators.on(20) && indicators.on(27));
  EXPECT_FALSE(indicators.on(21) || indicators.on(26));
}

// The name serves as the test's suffix too, so it must be unique and made of letters and digits.
struct ConditionCase {
  const char* name;
  std::vector<Conditions::Term> terms;  // empty: unconditioned
  std::vector<int> on;
  bool expected;
};

class ConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, FollowsTheChainingRules) {
  const ConditionCase& c = GetParam();
  Indicators indicators;
  // A new table starts with these two on. Clearing them leaves exactly the indicators that the
  // case lists.
  indicators.set(ind::kLevelZero, false);
  indicators.set(ind::kFirstPage, false);
  for (int n : c.on) indicators.set(n, true);
  Conditions conditions;
  if (!c.terms.empty()) {
    // Encodes the terms by hand, without the Conditions constructor, so that an error there cannot
    // hide one in the evaluation.
    std::vector<uint8_t> entries;
    for (const auto& t : c.terms)
      entries.insert(entries.end(), {static_cast<uint8_t>(t.or_op), static_cast<uint8_t>(t.negate),
                                     static_cast<uint8_t>(t.indicator), 0});
    // The end entry is required: test_conditions gets no length and stops at an operator byte of
    // FF.
    entries.insert(entries.end(), {0xFF, 0, 0, 0});
    EXPECT_EQ(test_conditions(entries.data(), indicators), c.expected);
  }
  // The list built from terms stores the same entries.
  if (c.terms.size() == 1) conditions = Conditions({c.terms[0]});
  // An initializer_list cannot be made from a vector at run time, so each length has its own line.
  // A case with five terms would need another one; otherwise the list would stay unconditioned and
  // test true.
  if (c.terms.size() == 2) conditions = Conditions({c.terms[0], c.terms[1]});
  if (c.terms.size() == 3) conditions = Conditions({c.terms[0], c.terms[1], c.terms[2]});
  if (c.terms.size() == 4) conditions = Conditions({c.terms[0], c.terms[1], c.terms[2], c.terms[3]});
  // For "TwoGroupsNeither" 20 is on but 21 is off, so the first group is false. The OR starts
  // again with 22, which is on, and then "not 23" makes the result false because 23 is on.
  EXPECT_EQ(conditions.test(indicators), c.expected);
}

// Names for the two bool members of a Term, so that {OR, NOT, 66} reads as operator, negation and
// indicator.
constexpr bool AND = false, OR = true, NOT = true, IS = false;

void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lists, ConditionTest,
    ::testing::Values(
        ConditionCase{"Unconditioned", {}, {}, true},
        ConditionCase{"SingleOn", {{AND, IS, 20}}, {20}, true},
        ConditionCase{"SingleOff", {{AND, IS, 20}}, {}, false},
        ConditionCase{"NegatedOff", {{AND, NOT, 66}}, {}, true},
        ConditionCase{"NegatedOn", {{AND, NOT, 66}}, {66}, false},
        // The first entry's operator is ignored, whatever it says.
        ConditionCase{"FirstOperatorIgnored", {{OR, IS, 20}, {AND, IS, 21}}, {20}, false},
        ConditionCase{"AndBothOn", {{AND, IS, 20}, {AND, IS, 21}}, {20, 21}, true},
        ConditionCase{"AndSecondOff", {{AND, IS, 20}, {AND, IS, 21}}, {20}, false},
        ConditionCase{"AndFirstOff", {{AND, IS, 20}, {AND, IS, 21}}, {21}, false},
        ConditionCase{"AndMiddleOfThreeOff", {{AND, IS, 20}, {AND, IS, 21}, {AND, IS, 22}}, {20, 22}, false},
        ConditionCase{"OrEitherOn", {{AND, IS, 20}, {OR, IS, 21}}, {21}, true},
        ConditionCase{"OrNeitherOn", {{AND, IS, 20}, {OR, IS, 21}}, {}, false},
        // A false AND group stays false up to the next OR, which starts afresh.
        ConditionCase{"FalseGroupThenOr", {{AND, IS, 20}, {AND, IS, 21}, {OR, IS, 22}}, {21, 22}, true},
        ConditionCase{"FalseAndSkipsLaterAnd", {{AND, IS, 20}, {AND, NOT, 21}}, {}, false},
        // A true result stops at the next OR, ignoring what follows it.
        ConditionCase{"TrueStopsAtOr", {{AND, IS, 20}, {OR, IS, 21}, {AND, IS, 22}}, {20}, true},
        // (20 and 21) or (22 and not 23)
        ConditionCase{"TwoGroupsSecondHolds", {{AND, IS, 20}, {AND, IS, 21}, {OR, IS, 22}, {AND, NOT, 23}}, {22}, true},
        ConditionCase{"TwoGroupsNeither", {{AND, IS, 20}, {AND, IS, 21}, {OR, IS, 22}, {AND, NOT, 23}}, {20, 22, 23},
                      false},
        ConditionCase{"LastRecord", {{AND, IS, ind::kLastRecord}}, {ind::kLastRecord}, true},
        ConditionCase{"CommandKey", {{AND, NOT, ind::kCommandKey1 + 25}}, {ind::kCommandKey1 + 25}, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Conditions, UnconditionedListIsTheEndEntryAlone) {
  // The list is never empty, as the end entry is present even without terms. One term gives eight
  // bytes, and its OR is stored as 1 although the evaluation ignores the first operator.
  EXPECT_EQ(Conditions().entries(), (std::vector<uint8_t>{0xFF, 0, 0, 0}));
  EXPECT_EQ(Conditions({{true, true, 66}}).entries(), (std::vector<uint8_t>{1, 1, 66, 0, 0xFF, 0, 0, 0}));
}

// Both 200 and 255 fit in the entry's byte but lie beyond the last indicator, 163. They read as 0,
// so the plain entry is false and the negated one true.
TEST(Conditions, AnIndicatorNumberBeyondTheTableCountsAsOff) {
  Indicators indicators;
  const uint8_t plain[] = {0, 0, 200, 0, 0xFF, 0, 0, 0};
  const uint8_t negated[] = {0, 1, 255, 0, 0xFF, 0, 0, 0};
  EXPECT_FALSE(test_conditions(plain, indicators));
  EXPECT_TRUE(test_conditions(negated, indicators));
}

}  // namespace
}  // namespace fw
