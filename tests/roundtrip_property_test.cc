// Properties of divide and join over many inputs, with a fixed seed so that
// every run checks the same cases (the seed and the case are printed with a
// failure):
// - section-split, then section-join once per section in section order
//   with any range that covers the section, gives back the input's whole
//   records byte for byte; a last piece shorter than a record halts 81 and,
//   continued, is left out; a final single 1A byte is the end of the file.
// - section-join appends exactly the records k with
//   lower bound <= 512 * k <= upper bound, after what INFILE2 held (less a
//   final 1A byte once a record is appended).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"

namespace {

using e2e::Scratch;

constexpr uint64_t kSeed = 20261220;
constexpr size_t kRecord = 512;
constexpr size_t kSectionBytes = 1106944;
constexpr unsigned long kLargestBound = 999999999;

bool ends_the_file_quietly(const std::string& input) {
  const size_t piece = input.size() % kRecord;
  return piece == 0 || (piece == 1 && input.back() == '\x1A');
}

// The cases, in groups that run side by side, each group with a seed of
// its own: small sizes; each boundary of sections 1 to 5 with its
// neighbours (a byte below and above, a record above); random sizes of
// either kind; whole records followed by a 1A byte.
constexpr int kGroups = 8;

std::vector<std::string> round_trip_inputs(int group, std::mt19937_64& random) {
  std::uniform_int_distribution<size_t> any(1, 6 * kSectionBytes);
  std::vector<size_t> sizes;
  std::string end_mark;
  if (group == 0) {
    sizes = {0, 1, kRecord - 1, kRecord, kRecord + 1};
  } else if (group <= 5) {
    const size_t boundary = static_cast<size_t>(group) * kSectionBytes;
    sizes = {boundary - 1, boundary, boundary + 1, boundary + kRecord};
  } else if (group == 6) {
    sizes = {any(random), any(random), any(random), any(random) / kRecord * kRecord};
  } else {
    sizes = {0, kRecord, kSectionBytes, any(random) / kRecord * kRecord};
    end_mark = "\x1A";
  }
  std::vector<std::string> inputs;
  for (size_t size : sizes) inputs.push_back(e2e::pattern(size, static_cast<unsigned>(random())) + end_mark);
  return inputs;
}

// A range that covers every record of a section of `bytes`: from 0 to 512
// below, up to the largest bound above.
std::string covering_parameters(std::mt19937_64& random, size_t bytes) {
  unsigned long lower = std::uniform_int_distribution<unsigned long>(0, kRecord)(random);
  unsigned long upper = std::uniform_int_distribution<unsigned long>(bytes, kLargestBound)(random);
  return e2e::combine_parameters(lower, upper);
}

class RoundTripProperty : public ::testing::TestWithParam<int> {};

TEST_P(RoundTripProperty, DivideThenJoinGivesBackTheWholeRecords) {
  const uint64_t seed = kSeed + static_cast<uint64_t>(GetParam());
  std::mt19937_64 random(seed);
  const std::vector<std::string> inputs = round_trip_inputs(GetParam(), random);
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string& input = inputs[i];
    SCOPED_TRACE("seed " + std::to_string(seed) + ", group " + std::to_string(GetParam()) + ", case " +
                 std::to_string(i) + ": " + std::to_string(input.size()) + " bytes");
    Scratch s;
    s.write("BIG.DAT", input);
    s.write("DVPARM.DAT", e2e::divide_parameters("BIG.DAT", "C:\\DATA", '1'));
    e2e::Result split = e2e::run("section-split", {"INFILE1=BIG.DAT"}, s.dir(), "0");
    ASSERT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.err.find("HALT EXIT #: 81    FILE NAME: INFILE1") != std::string::npos,
              !ends_the_file_quietly(input))
        << split.err;
    for (int n = 1; n <= 6; ++n) {
      const std::string section = "FILSEC" + std::to_string(n);
      const size_t bytes = s.read(section + ".DAT").size();
      ASSERT_EQ(bytes % kRecord, 0u) << section;
      ASSERT_LE(bytes, n < 6 ? kSectionBytes : 4465152u) << section;
      s.write("DVPARM.DAT", covering_parameters(random, bytes));
      e2e::Result join = e2e::run("section-join", {"INFILE1=" + section, "INFILE2=REBUILT"}, s.dir());
      ASSERT_EQ(join.status, 0) << section << ": " << join.err;
    }
    const std::string rebuilt = s.read("REBUILT.DAT");
    const size_t whole = input.size() / kRecord * kRecord;
    EXPECT_EQ(rebuilt.size(), whole);
    EXPECT_TRUE(rebuilt == input.substr(0, whole)) << "the rebuilt file differs from the input";
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, RoundTripProperty, ::testing::Range(0, kGroups));

// The sections are binary data: one whose last byte happens to be 1A is
// joined whole, that byte being data and not an end-of-file mark.
TEST(RoundTripCases, SectionEndingInA1AByteIsJoinedWhole) {
  std::string input = e2e::pattern(2 * kSectionBytes, 31);
  input[kSectionBytes - 1] = '\x1A';
  Scratch s;
  s.write("BIG.DAT", input);
  s.write("DVPARM.DAT", "");
  ASSERT_EQ(e2e::run("section-split", {"INFILE1=BIG"}, s.dir()).status, 0);
  s.write("DVPARM.DAT", e2e::combine_parameters(0, kLargestBound));
  for (const char* section : {"INFILE1=FILSEC1", "INFILE1=FILSEC2"})
    ASSERT_EQ(e2e::run("section-join", {section, "INFILE2=REBUILT"}, s.dir()).status, 0) << section;
  const std::string rebuilt = s.read("REBUILT.DAT");
  EXPECT_EQ(rebuilt.size(), input.size());
  EXPECT_TRUE(rebuilt == input);
}

// A bound of one of these kinds: a multiple of 512 or a byte either side of
// one, anything up to a few records past the input, none or the largest.
unsigned long random_bound(std::mt19937_64& random, size_t records) {
  const unsigned long multiple = std::uniform_int_distribution<unsigned long>(0, records + 2)(random) * kRecord;
  switch (std::uniform_int_distribution<int>(0, 5)(random)) {
    case 0: return multiple;
    case 1: return multiple + 1;
    case 2: return multiple == 0 ? 0 : multiple - 1;
    case 3: return std::uniform_int_distribution<unsigned long>(0, (records + 2) * kRecord)(random);
    case 4: return 0;
    default: return kLargestBound;
  }
}

TEST(JoinRangeProperty, CopiesExactlyTheRecordsWithinTheBounds) {
  std::mt19937_64 random(kSeed + kGroups);
  const std::string kHeld[] = {"", "held", "held\x1A"};
  for (int i = 0; i < 40; ++i) {
    const size_t records = std::uniform_int_distribution<size_t>(0, 24)(random);
    const unsigned long lower = random_bound(random, records), upper = random_bound(random, records);
    const std::string held = kHeld[random() % 3];
    SCOPED_TRACE("seed " + std::to_string(kSeed + kGroups) + ", case " + std::to_string(i) + ": " +
                 std::to_string(records) + " records, bounds " + std::to_string(lower) + " to " +
                 std::to_string(upper) + ", INFILE2 of " + std::to_string(held.size()) + " bytes");
    const std::string input = e2e::pattern(records * kRecord, static_cast<unsigned>(random()));
    Scratch s;
    s.write("SEC.DAT", input);
    s.write("DVPARM.DAT", e2e::combine_parameters(lower, upper));
    s.write("OUT.DAT", held);
    e2e::Result join = e2e::run("section-join", {"INFILE1=SEC", "INFILE2=OUT"}, s.dir());
    ASSERT_EQ(join.status, 0) << join.err;
    std::string copied;
    for (size_t k = 1; k <= records; ++k)
      if (lower <= kRecord * k && kRecord * k <= upper) copied += input.substr((k - 1) * kRecord, kRecord);
    std::string expected = held;
    if (!copied.empty() && !expected.empty() && expected.back() == '\x1A') expected.pop_back();
    expected += copied;
    const std::string out = s.read("OUT.DAT");
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected) << "OUT.DAT differs";
  }
}

}  // namespace
