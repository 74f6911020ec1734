// section-split on real files: the section limits, the short last record,
// the parameter record and the failures at start-up.
#include <gtest/gtest.h>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"

namespace {

using e2e::Scratch;

constexpr size_t kRecord = 512;
constexpr size_t kSection = 2162;  // records in a full section 1 to 5

std::string section_name(int n) { return "FILSEC" + std::to_string(n) + ".DAT"; }

// Runs section-split on `input` (with an empty DVPARM unless given) and
// returns the sizes of the six sections in records.
struct Split {
  e2e::Result result;
  std::vector<size_t> records;
  std::string joined;
};
Split split(Scratch& s, const std::string& input, const std::string& keys = "", const std::string* dvparm = nullptr) {
  s.write("BIG.DAT", input);
  s.write("DVPARM.DAT", dvparm ? *dvparm : "");
  Split out;
  out.result = e2e::run("section-split", {"INFILE1=BIG.DAT"}, s.dir(), keys);
  for (int n = 1; n <= 6; ++n) {
    std::string bytes = s.read(section_name(n));
    out.records.push_back(bytes == "<missing>" ? size_t(-1) : bytes.size() / kRecord);
    EXPECT_EQ(bytes.size() % kRecord, 0u) << section_name(n);
    out.joined += bytes;
  }
  return out;
}

TEST(SectionSplitTest, SectionLimitsByRunningTotal) {
  struct Case {
    size_t input_records;
    std::vector<size_t> sections;
    const char* left_out;  // what standard error says of the records in no section
  };
  // clang-format off
  const Case kCases[] = {
      {0, {0, 0, 0, 0, 0, 0}, ""},
      {1, {1, 0, 0, 0, 0, 0}, ""},
      {kSection, {kSection, 0, 0, 0, 0, 0}, ""},
      {kSection + 1, {kSection, 1, 0, 0, 0, 0}, ""},
      {10811, {kSection, kSection, kSection, kSection, kSection, 1}, ""},
      {19531, {kSection, kSection, kSection, kSection, kSection, 8721}, ""},
      // Beyond the sixth section: the same files and status, and a word.
      {19532, {kSection, kSection, kSection, kSection, kSection, 8721}, ": its last 1 record (512 bytes) is in no section"},
      {21000, {kSection, kSection, kSection, kSection, kSection, 8721},
       ": its last 1,469 records (752,128 bytes) are in no section"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    Scratch s;
    std::string input = e2e::pattern(c.input_records * kRecord, static_cast<unsigned>(c.input_records));
    Split out = split(s, input);
    EXPECT_EQ(out.result.status, 0) << c.input_records << " records: " << out.result.err;
    const std::string said = *c.left_out ? "INFILE1 is " + s.path("BIG.DAT") + c.left_out +
                                               "; the six sections hold its first 19,531 records (9,999,872 bytes)\n"
                                         : "";
    EXPECT_EQ(out.result.err, said) << c.input_records << " records";
    EXPECT_EQ(out.result.out, "\r\n");
    EXPECT_EQ(out.records, c.sections) << c.input_records << " records";
    // Every byte value, zero bytes and 1A inside records included, is copied.
    EXPECT_TRUE(out.joined == input.substr(0, out.joined.size())) << c.input_records << " records";
  }
}

TEST(SectionSplitTest, ShortLastRecordHalts81AndIsNotWritten) {
  struct Case {
    const char* keys;
    int status;
  };
  for (Case c : {Case{"0", 0}, Case{"1", 0}, Case{"3", 4}, Case{"2", 4}}) {
    Scratch s;
    std::string input = e2e::pattern(1000);
    Split out = split(s, input, c.keys);
    EXPECT_EQ(out.result.status, c.status) << c.keys;
    EXPECT_NE(out.result.err.find("HALT EXIT #: 81    FILE NAME: INFILE1"), std::string::npos) << out.result.err;
    EXPECT_EQ(out.records, (std::vector<size_t>{1, 0, 0, 0, 0, 0})) << c.keys;
    EXPECT_TRUE(out.joined == input.substr(0, 512));
  }
}

TEST(SectionSplitTest, FinalSingle1AIsTheEndOfTheFile) {
  Scratch s;
  std::string input = e2e::pattern(1024) + "\x1A";
  Split out = split(s, input);
  EXPECT_EQ(out.result.status, 0);
  EXPECT_EQ(out.result.err, "");
  EXPECT_EQ(out.records, (std::vector<size_t>{2, 0, 0, 0, 0, 0}));
}

TEST(SectionSplitTest, ExistingSectionsAreEmptiedNotAppendedTo) {
  Scratch s;
  for (int n = 1; n <= 6; ++n) s.write(section_name(n), std::string(kRecord, 'o'));
  std::string input = e2e::pattern(3 * kRecord);
  split(s, input);
  Split again = split(s, input);
  EXPECT_EQ(again.records, (std::vector<size_t>{3, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(again.joined == input);
}

// The divide parameters put the twelfth character of the file name into the
// one-digit number: blanks, digits and letters pass, "_" is invalid data.
TEST(SectionSplitTest, TwelfthFileNameCharacterIsTakenInAsADigit) {
  for (const char* name : {"BIG.DAT", "ABCDEFGH.DA1", "ABCDEFGH.DAT"}) {
    Scratch s;
    std::string dvparm = e2e::divide_parameters(name, "C:\\DATA", '1');
    Split out = split(s, e2e::pattern(2 * kRecord), "", &dvparm);
    EXPECT_EQ(out.result.status, 0) << name << out.result.err;
    EXPECT_EQ(out.records[0], 2u) << name;
  }
  Scratch s;
  std::string dvparm = e2e::divide_parameters("ABCDEFGH.DA_", "C:\\DATA", '1');
  std::string input = e2e::pattern(3 * kRecord);
  // CONTINUE: the value is never used, the run goes on unchanged.
  Split out = split(s, input, "0", &dvparm);
  EXPECT_EQ(out.result.status, 0);
  EXPECT_NE(out.result.err.find("HALT EXIT #: 29    SPEC : "), std::string::npos) << out.result.err;
  EXPECT_TRUE(out.joined == input);
  // SKIP: the first record goes nowhere and the second raises the halt again.
  out = split(s, input, "10", &dvparm);
  EXPECT_EQ(out.result.status, 0);
  EXPECT_TRUE(out.joined == input.substr(kRecord)) << "records 2 and 3 only";
}

TEST(SectionSplitTest, InputsThatCannotBeOpenedEndTheRunBeforeAnySectionIsCreated) {
  Scratch s;
  e2e::Result result = e2e::run("section-split", {"INFILE1=NONE"}, s.dir(), "0");
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("HALT EXIT #: 31    FILE NAME: INFILE1"), std::string::npos) << result.err;
  EXPECT_FALSE(s.exists("FILSEC1.DAT"));

  s.write("BIG.DAT", e2e::pattern(kRecord));
  result = e2e::run("section-split", {"INFILE1=BIG"}, s.dir(), "3");
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("HALT EXIT #: 31    FILE NAME: DVPARM"), std::string::npos) << result.err;
  EXPECT_FALSE(s.exists("FILSEC1.DAT"));
}

TEST(SectionSplitTest, SectionThatCannotBeCreatedHalts32) {
  Scratch s;
  s.make_dir("FILSEC3.DAT");
  s.write("BIG.DAT", e2e::pattern(kRecord));
  s.write("DVPARM.DAT", "");
  e2e::Result result = e2e::run("section-split", {"INFILE1=BIG"}, s.dir(), "2");
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("HALT EXIT #: 32    FILE NAME: FILSEC3"), std::string::npos) << result.err;
}

// A full medium: each record that cannot be written is a write-error halt
// naming its section; after CONTINUE the run goes on and ends normally.
TEST(SectionSplitTest, FullMediumIsAWriteErrorOfThatSection) {
  Scratch s;
  s.write("BIG.DAT", e2e::pattern(3 * kRecord));
  s.write("DVPARM.DAT", "");
  e2e::Result result = e2e::run("section-split", {"INFILE1=BIG", "FILSEC1=\\DEV\\FULL."}, s.dir(), "000");
  EXPECT_EQ(result.status, 0) << result.err;
  size_t halts = 0;
  for (size_t at = 0; (at = result.err.find("HALT EXIT #: 34    FILE NAME: FILSEC1", at)) != std::string::npos; ++at)
    ++halts;
  EXPECT_EQ(halts, 3u) << result.err;

  result = e2e::run("section-split", {"INFILE1=BIG", "FILSEC1=\\DEV\\FULL."}, s.dir(), "3");
  EXPECT_EQ(result.status, 4);
}

}  // namespace
