// section-join on real files: the range of the combine parameters, the
// extension of INFILE2 and the parameter record's failures.
#include <gtest/gtest.h>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"

namespace {

using e2e::Scratch;

constexpr size_t kRecord = 512;

// rebuilt is REBUILT.DAT as read after the run; a file that does not exist reads as "<missing>",
// which is not the same as an empty file.
struct Join {
  e2e::Result result;
  std::string rebuilt;
};
// Each call replaces SECTION.DAT and DVPARM.DAT but leaves REBUILT.DAT alone, so a test can put
// bytes there first, or call twice in one Scratch, to see how the program appends. keys holds the
// answers to halts, one character each.
Join join(Scratch& s, const std::string& input, const std::string& dvparm, const std::string& keys = "") {
  s.write("SECTION.DAT", input);
  s.write("DVPARM.DAT", dvparm);
  Join out;
  out.result = e2e::run("section-join", {"INFILE1=SECTION.DAT,", "INFILE2=REBUILT.DAT"}, s.dir(), keys);
  out.rebuilt = s.read("REBUILT.DAT");
  return out;
}

// Record k is copied exactly when lower <= 512 * k <= upper.
TEST(SectionJoinTest, CopiesTheRecordsWhoseTotalLiesWithinTheBounds) {
  // The input has 2163 records, and 2162 * 512 = 1106944. An upper bound of 1107455 is one byte
  // short of 2163 * 512 = 1107456, so the last record stays out until the bound reaches it.
  // 1024..1536 takes records 2 and 3, while 1025..1535 contains no multiple of 512 and takes none.
  struct Case {
    unsigned long lower, upper;
    size_t first, count;  // records copied, from record `first` (1-based)
  };
  // clang-format off
  const Case kCases[] = {
      {512, 1106944, 1, 2162},
      {0, 999999999, 1, 2163},
      {1, 1106944, 1, 2162},
      {512, 1107455, 1, 2162},
      {512, 1107456, 1, 2163},
      {1024, 1536, 2, 2},
      {1025, 1535, 1, 0},
      {2000, 1000, 1, 0},
  };
  // clang-format on
  std::string input = e2e::pattern(2163 * kRecord, 7);
  for (const Case& c : kCases) {
    // A new directory for each case, because the join appends and records of an earlier case would
    // otherwise remain in REBUILT.DAT.
    Scratch s;
    Join out = join(s, input, e2e::combine_parameters(c.lower, c.upper));
    EXPECT_EQ(out.result.status, 0) << c.lower << ".." << c.upper << out.result.err;
    EXPECT_EQ(out.result.out, "\r\n");
    // With a count of 0 this also requires that the file exists, since "<missing>" is nine bytes
    // long.
    EXPECT_EQ(out.rebuilt.size(), c.count * kRecord) << c.lower << ".." << c.upper;
    EXPECT_TRUE(out.rebuilt == input.substr((c.first - 1) * kRecord, c.count * kRecord)) << c.lower << ".." << c.upper;
  }
}

TEST(SectionJoinTest, AppendsToWhatINFILE2Holds) {
  // With lower at 512, an upper bound of 0 admits no record. kept is the part of before that must
  // still stand ahead of the copied records: the final 1A gives way only when a record is written
  // over it.
  struct Case {
    const char* name;
    std::string before;  // "<missing>": no file
    unsigned long upper;
    std::string kept;
  };
  // clang-format off
  const Case kCases[] = {
      {"missing file is created", "<missing>", 999999999, ""},
      {"final 1A is overwritten", "old\x1A", 999999999, "old"},
      {"other final byte stays", "old!", 999999999, "old!"},
      {"length not a multiple of 512", std::string(700, 'o'), 999999999, std::string(700, 'o')},
      {"nothing copied keeps the 1A", "old\x1A", 0, "old\x1A"},
  };
  // clang-format on
  std::string input = e2e::pattern(3 * kRecord, 3);
  for (const Case& c : kCases) {
    Scratch s;
    if (c.before != "<missing>") s.write("REBUILT.DAT", c.before);
    Join out = join(s, input, e2e::combine_parameters(512, c.upper));
    EXPECT_EQ(out.result.status, 0) << c.name;
    EXPECT_TRUE(out.rebuilt == c.kept + (c.upper ? input : "")) << c.name;
  }
}

TEST(SectionJoinTest, TwoRunsLeaveTheRecordsTwice) {
  Scratch s;
  std::string input = e2e::pattern(2 * kRecord, 9);
  join(s, input, e2e::combine_parameters(0, 999999999));
  // Same Scratch as the run before, so the second run appends to two records and leaves four.
  Join out = join(s, input, e2e::combine_parameters(0, 999999999));
  EXPECT_TRUE(out.rebuilt == input + input);
}

// Without a first record the parameters are never read: their invalid
// bounds raise nothing.
TEST(SectionJoinTest, EmptyInputCopiesNothingAndDoesNotReadTheParameters) {
  Scratch s;
  // The record is longer than 50 bytes, so only its bounds are invalid, not its length.
  Join out = join(s, "", "BAD       XXXXXXXXXYYYYYYYYY" + std::string(22, ' ') + "\r");
  EXPECT_EQ(out.result.status, 0);
  EXPECT_EQ(out.result.err, "");
  // Empty rather than "<missing>": INFILE2 is created even when nothing is copied.
  EXPECT_EQ(out.rebuilt, "");
}

TEST(SectionJoinTest, ParameterRecordFailures) {
  struct Case {
    const char* name;
    std::string dvparm;
    std::string keys;
    const char* halt;  // nullptr: none
    // With both bounds 0 even record 1 fails, as 512 > 0. In the last case the lower bound falls
    // back from 1024 to 0, so record 1 is copied as well as record 2; a lower bound of 1024 would
    // give 1.
    size_t copied;
  };
  // clang-format off
  const Case kCases[] = {
      {"empty: bounds stay 0", "", "", nullptr, 0},
      {"shorter than 50 bytes", "FILSEC1 DAT000000000", "0", "HALT EXIT #: 81    FILE NAME: DVPARM", 0},
      // An invalid upper bound keeps its former value 0.
      {"invalid upper bound", e2e::combine_parameters(0, 999999999).replace(20, 1, "_"), "0", "HALT EXIT #: 29", 0},
      // An invalid lower bound keeps 0, the upper bound holds.
      {"invalid lower bound", e2e::combine_parameters(1024, 999999999).replace(11, 1, "_"), "0", "HALT EXIT #: 29", 2},
  };
  // clang-format on
  std::string input = e2e::pattern(2 * kRecord, 4);
  for (const Case& c : kCases) {
    Scratch s;
    // The key "0" answers the halt with CONTINUE, so the run still ends with status 0.
    Join out = join(s, input, c.dvparm, c.keys);
    EXPECT_EQ(out.result.status, 0) << c.name << out.result.err;
    if (c.halt) {
      EXPECT_NE(out.result.err.find(c.halt), std::string::npos) << c.name << out.result.err;
    } else {
      EXPECT_EQ(out.result.err, "") << c.name;
    }
    EXPECT_EQ(out.rebuilt.size(), c.copied * kRecord) << c.name;
  }
}

TEST(SectionJoinTest, ShortLastInputRecordIsNotCopied) {
  Scratch s;
  std::string input = e2e::pattern(kRecord + 100, 5);
  // 612 bytes are one whole record and 100 bytes over; "1" answers the halt with SKIP.
  Join out = join(s, input, e2e::combine_parameters(0, 999999999), "1");
  EXPECT_EQ(out.result.status, 0);
  EXPECT_NE(out.result.err.find("HALT EXIT #: 81    FILE NAME: INFILE1"), std::string::npos);
  EXPECT_TRUE(out.rebuilt == input.substr(0, kRecord));

  // A single 1A after a whole record ends the file and does not count as a short record, so no
  // halt is raised. REBUILT.DAT still holds the first run's record here, so only standard error is
  // compared.
  out = join(s, e2e::pattern(kRecord, 5) + "\x1A", e2e::combine_parameters(0, 999999999));
  EXPECT_EQ(out.result.err, "");
}

TEST(SectionJoinTest, INFILE2ThatCanBeNeitherOpenedNorCreatedHalts32) {
  Scratch s;
  // A directory under the output's name makes both the open and the create fail; the key "3" then
  // picks ABORT, which gives status 4.
  s.make_dir("REBUILT.DAT");
  Join out = join(s, e2e::pattern(kRecord), e2e::combine_parameters(0, 999999999), "3");
  EXPECT_EQ(out.result.status, 4);
  EXPECT_NE(out.result.err.find("HALT EXIT #: 32    FILE NAME: INFILE2"), std::string::npos) << out.result.err;
}

}  // namespace
