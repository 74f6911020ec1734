// The join's rule as section-join's cycle and SYSCB2 both ask it.
#include "layouts/join_range.h"

#include <gtest/gtest.h>

#include <string>

namespace join_range {
namespace {

constexpr int64_t kSection = 2162 * kRecordLength;  // a full first section: 1,106,944 bytes

// records_copied against the record-by-record rule that the cycle applies.
int64_t counted_one_by_one(Bounds bounds, int64_t input_bytes) {
  int64_t copied = 0;
  for (int64_t k = 1; k * kRecordLength <= input_bytes; ++k) copied += copies(k * kRecordLength, bounds);
  return copied;
}

TEST(JoinRangeTest, CopiesTheRecordsWhoseTotalLiesWithinTheBounds) {
  struct Case {
    int64_t lower, upper, input_bytes, copied;
  };
  // clang-format off
  const Case kCases[] = {
      {512, 1106944, kSection, 2162},
      {0, 999999999, kSection + 512, 2163},
      {1, 1106944, kSection, 2162},
      {512, 1107455, kSection + 512, 2162},
      {512, 1107456, kSection + 512, 2163},
      {1024, 1536, kSection, 2},
      {1025, 1535, kSection, 0},
      {2000, 1000, kSection, 0},
      {512, 999999999, 0, 0},
      {512, 999999999, 1023, 1},  // a short last piece is not copied
      {-600, 512, kSection, 1},
  };
  // clang-format on
  for (const Case& c : kCases) {
    const Bounds bounds{c.lower, c.upper};
    EXPECT_EQ(records_copied(bounds, c.input_bytes), c.copied) << c.lower << ".." << c.upper << " of " << c.input_bytes;
    EXPECT_EQ(counted_one_by_one(bounds, c.input_bytes), c.copied) << c.lower << ".." << c.upper;
  }
}

// The 9-digit total: the record that brings it to 1,000,000,000 and every
// one after it lie beyond every bound.
TEST(JoinRangeTest, NothingIsCopiedOnceTheTotalNoLongerFits) {
  const Bounds all{0, 999999999};
  const int64_t last_counted = (kTotalLimit - 1) / kRecordLength;  // 1,953,124 records
  EXPECT_TRUE(copies(last_counted * kRecordLength, all));
  EXPECT_FALSE(copies((last_counted + 1) * kRecordLength, all));
  EXPECT_EQ(records_copied(all, (last_counted + 10) * kRecordLength), last_counted);
}

TEST(JoinRangeTest, ReadsTheBoundsAsSectionJoinTakesThemIn) {
  const std::string kStored = "FILSEC1 DAT000000512001106944BIG     DAT0000000001";
  struct Case {
    const char* name;
    std::string record;
    bool read;
    Bounds bounds;
  };
  // clang-format off
  const Case kCases[] = {
      {"as combine-prompt stores it", kStored + "\r", true, {512, 1106944}},
      {"without the CR", kStored, true, {512, 1106944}},
      {"a letter in the lower bound", std::string(kStored).replace(13, 1, "X"), false, {}},
      {"shorter than section-join's view", kStored.substr(0, 49), false, {}},
      {"empty, as after option 99", "", false, {}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    Bounds bounds{-1, -1};
    EXPECT_EQ(read_bounds(c.record, &bounds), c.read) << c.name;
    if (c.read) {
      EXPECT_EQ(bounds.lower, c.bounds.lower) << c.name;
      EXPECT_EQ(bounds.upper, c.bounds.upper) << c.name;
    }
  }
}

TEST(JoinRangeTest, OverwritesOnlyAFinalMarkAfterAPartRecord) {
  struct Case {
    const char* name;
    int64_t size;
    char last;
    int64_t records;
    bool overwrites;
  };
  // clang-format off
  const Case kCases[] = {
      {"a mark after text", 4, '\x1A', 1, true}, {"a mark alone", 1, '\x1A', 1, true},
      {"another last byte", 4, '!', 1, false},   {"whole records ending in 1A", 1024, '\x1A', 1, false},
      {"nothing copied", 4, '\x1A', 0, false},   {"an empty file", 0, '\x1A', 1, false},
  };
  // clang-format on
  for (const Case& c : kCases) EXPECT_EQ(overwrites_last_byte(c.size, c.last, c.records), c.overwrites) << c.name;
}

}  // namespace
}  // namespace join_range
