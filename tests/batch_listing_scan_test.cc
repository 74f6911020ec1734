// listing-scan on real files: the pad count from the listed size, the
// extension of INFILE2 and short or odd listings.
#include <gtest/gtest.h>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"

namespace {

using e2e::Scratch;

struct Scan {
  e2e::Result result;
  std::string padded;
};
// An existing DVPARM.DAT is kept, so a test can put its own there first. PADDED.DAT is not cleared
// either: a second scan in the same Scratch adds to what the first one wrote.
Scan scan(Scratch& s, const std::string& dirin, const std::string& keys = "") {
  s.write("DIRIN.DAT", dirin);
  if (!s.exists("DVPARM.DAT")) s.write("DVPARM.DAT", "");
  Scan out;
  out.result = e2e::run("listing-scan", {"INFILE2=PADDED"}, s.dir(), keys);
  out.padded = s.read("PADDED.DAT");
  return out;
}

// 25307 lies below 8 * 3548 = 28384, which leaves 3077 pad bytes. A size that is already a
// multiple gets a whole further 3548, not none, and -1 gives the same count as 0.
TEST(ListingScanTest, PadsUpToTheNextMultipleOf3548AboveTheListedSize) {
  // clang-format off
  const std::pair<long, size_t> kSizes[] = {
      {-1, 3548}, {0, 3548},   {1, 3547},        {3547, 1},        {3548, 3548},
      {3549, 3547}, {25307, 3077}, {1106944, 32}, {99999999, 381},
  };
  // clang-format on
  for (auto [size, pads] : kSizes) {
    // A new directory for each size, since pads appended to an earlier PADDED.DAT would spoil the
    // count.
    Scratch s;
    Scan out = scan(s, e2e::listing(size));
    EXPECT_EQ(out.result.status, 0) << size << out.result.err;
    EXPECT_EQ(out.result.err, "") << size;
    EXPECT_EQ(out.padded.size(), pads) << size;
    EXPECT_EQ(out.padded.find_first_not_of('\xFF'), std::string::npos) << size;
  }
}

TEST(ListingScanTest, SizeColumnOfBlankAndEightZerosIsZero) {
  Scratch s;
  std::string dirin = e2e::listing(0);
  // Nine characters replace nine, so the columns after the size keep their positions.
  dirin.replace(dirin.find("        0 "), 9, " 00000000");
  ASSERT_NE(dirin.find("DAT 00000000 "), std::string::npos);
  EXPECT_EQ(scan(s, dirin).padded.size(), 3548u);
}

TEST(ListingScanTest, AppendsToINFILE2) {
  struct Case {
    const char* name;
    std::string before;
    std::string kept;
  };
  // clang-format off
  const Case kCases[] = {
      {"final 1A is overwritten", "abc\x1A", "abc"},
      {"other final byte stays", "abcd", "abcd"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    Scratch s;
    s.write("PADDED.DAT", c.before);
    // A listed size of 3547 needs a single pad byte, so the expected file is the kept bytes and
    // one FF.
    Scan out = scan(s, e2e::listing(3547));
    EXPECT_TRUE(out.padded == c.kept + "\xFF") << c.name;
  }
  Scratch s;
  scan(s, e2e::listing(1));
  EXPECT_TRUE(scan(s, e2e::listing(1)).padded == std::string(2 * 3547, '\xFF')) << "twice";
}

TEST(ListingScanTest, OnlyTheFirstFiveLinesCount) {
  Scratch s;
  // Had the added lines counted, the size of 5 would give 3543 pads, and the 116-character line
  // could halt the run as too long.
  Scan out = scan(s, e2e::listing(3547, "TOO LONG A LINE " + std::string(100, 'x') + "\r\nBIG      DAT         5\r\n"));
  EXPECT_EQ(out.result.status, 0);
  EXPECT_EQ(out.padded.size(), 1u);

  // Fewer lines: the last one read gives the size column.
  Scratch few;
  out = scan(few, "\r\nBIG      DAT     3540\r\n");
  EXPECT_EQ(out.padded.size(), 8u);
  Scratch empty;
  // With no line at all the size counts as 0, hence the full 3548.
  out = scan(empty, "");
  EXPECT_EQ(out.padded.size(), 3548u);
}

TEST(ListingScanTest, ParameterRecordIsReadButNotUsed) {
  for (std::string dvparm : {e2e::combine_parameters(1, 2), e2e::divide_parameters("BIG.DAT", "C:\\", '4')}) {
    Scratch s;
    s.write("DVPARM.DAT", dvparm);
    Scan out = scan(s, e2e::listing(3500));
    EXPECT_EQ(out.result.err, "");
    EXPECT_EQ(out.padded.size(), 48u);
  }
  Scratch s;
  s.write("DVPARM.DAT", "SHORT");
  // The five-byte record halts with 81, yet with the key "0" the run still pads: 3548 - 3500 = 48,
  // as with whole records.
  Scan out = scan(s, e2e::listing(3500), "0");
  EXPECT_NE(out.result.err.find("HALT EXIT #: 81    FILE NAME: DVPARM"), std::string::npos) << out.result.err;
  EXPECT_EQ(out.padded.size(), 48u);
}

TEST(ListingScanTest, LineTooLongAmongTheFirstFiveHalts82) {
  Scratch s;
  s.write("PADDED.DAT", "keep");
  // The valid listing after the long line would call for 3547 pads; "keep" left as it was shows
  // that none were written.
  Scan out = scan(s, std::string(65, 'x') + "\r\n" + e2e::listing(1), "03");
  EXPECT_EQ(out.result.status, 4);
  EXPECT_NE(out.result.err.find("HALT EXIT #: 82    FILE NAME: DIRIN"), std::string::npos) << out.result.err;
  EXPECT_TRUE(out.padded == "keep");
}

TEST(ListingScanTest, MissingListingHalts31) {
  Scratch s;
  s.write("DVPARM.DAT", "");
  // Called directly because scan would create DIRIN.DAT. INFILE2 is unassigned here, so its file
  // would be INFILE2.DAT, and the halt must come before that is created.
  e2e::Result result = e2e::run("listing-scan", {}, s.dir(), "");
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("HALT EXIT #: 31    FILE NAME: DIRIN"), std::string::npos) << result.err;
  EXPECT_FALSE(s.exists("INFILE2.DAT"));
}

}  // namespace
