// Divide then join: section-split, then section-join once per section in
// section order with a range that covers every record, rebuilds the file.
#include <gtest/gtest.h>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"

namespace {

using e2e::Scratch;

constexpr size_t kRecord = 512;
constexpr size_t kSection = 2162;

std::string divide_and_join(Scratch& s, const std::string& original) {
  s.write("BIG.DAT", original);
  s.write("DVPARM.DAT", e2e::divide_parameters("BIG.DAT", "C:\\", '1'));
  e2e::Result split = e2e::run("section-split", {"INFILE1=BIG.DAT"}, s.dir());
  EXPECT_EQ(split.status, 0) << split.err;
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  for (int n = 1; n <= 6; ++n) {
    std::string section = "INFILE1=FILSEC" + std::to_string(n);
    e2e::Result join = e2e::run("section-join", {section, "INFILE2=REBUILT"}, s.dir());
    EXPECT_EQ(join.status, 0) << section << join.err;
  }
  return s.read("REBUILT.DAT");
}

TEST(RoundTripTest, RebuildsTheFileAtEverySectionBoundary) {
  const size_t kRecords[] = {0, 1, kSection - 1, kSection, kSection + 1, 5 * kSection, 5 * kSection + 1, 19531};
  for (size_t records : kRecords) {
    Scratch s;
    std::string original = e2e::pattern(records * kRecord, static_cast<unsigned>(records) + 11);
    std::string rebuilt = divide_and_join(s, original);
    EXPECT_EQ(rebuilt.size(), original.size()) << records << " records";
    EXPECT_TRUE(rebuilt == original) << records << " records";
  }
}

// The DOS end-of-file mark after the last record is no part of the data.
TEST(RoundTripTest, FinalEndOfFileMarkIsDropped) {
  Scratch s;
  std::string original = e2e::pattern(3 * kRecord, 5);
  EXPECT_TRUE(divide_and_join(s, original + "\x1A") == original);
}

}  // namespace
