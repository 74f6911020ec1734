// Faults that the machine gives for real, met by the built programs: a
// drive without its DOS_DRIVE_X variable, a printer as input, a full
// device, a small tmpfs that fills up in the middle of a run, write-protected
// media (a read-only mount), short records and long lines. Halts are
// answered through standard input in line mode; their rows come on standard
// error. Mounting needs root and a kernel that lets this process mount:
// where it cannot, those tests are skipped.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"
#include "tests/support/small_medium.h"

namespace {

using e2e::Scratch;

constexpr size_t kRecord = 512;
constexpr size_t kSectionRecords = 2162;

const std::string kMargin(10, ' ');
const std::string kAllChoices = kMargin + "0 - CONTINUE   1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT\n";
const std::string kEndingChoices = kMargin + "2 - CONTROLLED ABORT  3 - ABORT\n";
const std::string kCriticalRows = " Critical error, hit C(ancel), I(gnore), or any key to retry\n\n";

// A file halt as line mode shows it: the reason line, then the two rows.
std::string file_halt(const std::string& reason, int code, const std::string& file, const std::string& choices) {
  return reason + "\n" + kMargin + "HALT EXIT #: " + std::to_string(code) + "    FILE NAME: " + file + "\n" + choices;
}

// The critical error prompt for a file on the read-only medium RO.
std::string critical_prompt(const std::string& file, const std::string& path) {
  return file + " is " + path + ": its device failed: Read-only file system\n" + kCriticalRows;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string records(const std::string& input, size_t first, size_t last) {  // 1-based, inclusive
  return last < first ? "" : input.substr((first - 1) * kRecord, (last - first + 1) * kRecord);
}

using e2e::SmallMedium;

// ---- A drive letter without its DOS_DRIVE_X variable is an invalid drive:
// the open or create halt for that file, offering only the ends of the run.
// (An input is looked for once more by its name alone in the current
// directory, so the inputs named here exist on the drive only.)

struct DriveCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  int halt;
  const char* file;
  const char* reason;
};

class MissingDrive : public ::testing::TestWithParam<DriveCase> {};

TEST_P(MissingDrive, HaltsForTheFileAndEndsTheRun) {
  const DriveCase& c = GetParam();
  if (std::getenv("DOS_DRIVE_Q")) GTEST_SKIP() << "DOS_DRIVE_Q is set";
  Scratch s;
  s.write("BIG.DAT", e2e::pattern(3 * kRecord));
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  s.write("DIRIN.DAT", e2e::listing(1000));
  s.write("OUT.DAT", "before");
  for (const char* keys : {"012", "013"}) {
    e2e::Result result = e2e::run(c.program, c.args, s.dir(), keys);
    EXPECT_EQ(result.status, 4) << c.name << " " << keys;
    EXPECT_EQ(result.err, file_halt(c.reason, c.halt, c.file, kEndingChoices)) << c.name << " " << keys;
  }
  EXPECT_EQ(s.read("OUT.DAT"), "before") << c.name;
  // With the drive's variable set, the same command line runs to its end.
  s.make_dir("drive_q");
  s.write("drive_q/FAR.DAT", e2e::pattern(3 * kRecord));
  s.write("drive_q/LIST.DAT", e2e::listing(1000));
  s.write("drive_q/PARMS.DAT", e2e::combine_parameters(0, 999999999));
  e2e::Result result = e2e::run(c.program, c.args, s.dir(), "", {"DOS_DRIVE_Q=" + s.path("drive_q")});
  EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
}

void PrintTo(const DriveCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, MissingDrive,
    ::testing::Values(
        // An input is looked for by its name alone as well: the error is that try's.
        DriveCase{"split_input", "section-split", {"INFILE1=Q:FAR.DAT"}, 31, "INFILE1",
                  "INFILE1 is Q:FAR.DAT: it cannot be opened, or its position cannot be set: No such file or directory"},
        DriveCase{"split_section", "section-split", {"INFILE1=BIG", "FILSEC2=Q:\\SEC2"}, 32, "FILSEC2",
                  "FILSEC2 is Q:\\SEC2.DAT: it cannot be created: invalid drive"},
        DriveCase{"join_input", "section-join", {"INFILE1=Q:FAR", "INFILE2=OUT"}, 31, "INFILE1",
                  "INFILE1 is Q:FAR.DAT: it cannot be opened, or its position cannot be set: No such file or directory"},
        DriveCase{"join_output", "section-join", {"INFILE1=BIG", "INFILE2=Q:OUT"}, 32, "INFILE2",
                  "INFILE2 is Q:OUT.DAT: it cannot be created: invalid drive"},
        DriveCase{"join_parameters", "section-join", {"INFILE1=BIG", "DVPARM=Q:PARMS", "INFILE2=OUT"}, 31, "DVPARM",
                  "DVPARM is Q:PARMS.DAT: it cannot be opened, or its position cannot be set: No such file or directory"},
        DriveCase{"scan_listing", "listing-scan", {"DIRIN=Q:LIST", "INFILE2=OUT"}, 31, "DIRIN",
                  "DIRIN is Q:LIST.DAT: it cannot be opened, or its position cannot be set: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(MissingDrive, SectionsBeforeTheFailingOneAreCreatedEmptyTheOthersNot) {
  if (std::getenv("DOS_DRIVE_Q")) GTEST_SKIP() << "DOS_DRIVE_Q is set";
  Scratch s;
  s.write("BIG.DAT", e2e::pattern(3 * kRecord));
  s.write("DVPARM.DAT", "");
  s.write("FILSEC1.DAT", "old");
  e2e::Result result = e2e::run("section-split", {"INFILE1=BIG,FILSEC3=Q:SEC3"}, s.dir(), "3");
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(s.read("FILSEC1.DAT"), "");
  EXPECT_EQ(s.read("FILSEC2.DAT"), "");
  for (const char* name : {"FILSEC4.DAT", "FILSEC5.DAT", "FILSEC6.DAT"}) EXPECT_FALSE(s.exists(name)) << name;
}

// ---- A printer named as an input file.

TEST(PrinterAsInput, Halts36WithTheEndsOfTheRunOnly) {
  Scratch s;
  s.write("DVPARM.DAT", "");
  struct Case {
    const char* program;
    const char* args;
    const char* path;
  };
  for (Case c : {Case{"section-split", "INFILE1=LPT1", "LPT1.DAT"}, Case{"section-join", "INFILE1=PRN", "PRN.DAT"},
                 Case{"section-join", "INFILE1=A:\\LPT2.DAT", "A:\\LPT2.DAT"}}) {
    e2e::Result result = e2e::run(c.program, {c.args}, s.dir(), "012");
    EXPECT_EQ(result.status, 4) << c.args;
    EXPECT_EQ(result.err, file_halt("INFILE1 is " + std::string(c.path) + ": a printer cannot be read from", 36,
                                    "INFILE1", kEndingChoices))
        << c.args;
  }
}

// ---- A medium that fills up in the middle of a run: each record that does
// not fit is a write error of its section; the records that fitted stay,
// whole, and the other sections keep all of theirs.

TEST(FullMedium, SectionOnASmallTmpfsKeepsTheRecordsThatFitted) {
  Scratch s;
  SmallMedium medium(s, "SMALL", "64k");
  REQUIRE_MOUNTED(medium);
  const size_t kInput = kSectionRecords + 300;
  const std::string input = e2e::pattern(kInput * kRecord, 21);
  s.write("BIG.DAT", input);
  s.write("DVPARM.DAT", "");
  struct Case {
    std::string keys;
    int status;
  };
  for (const Case& c : {Case{"3", 4}, Case{"2", 4}, Case{std::string(1000, '0'), 0}}) {
    e2e::Result result = e2e::run("section-split", {"INFILE1=BIG", "FILSEC2=SMALL\\SEC2"}, s.dir(), c.keys);
    EXPECT_EQ(result.status, c.status) << c.keys.substr(0, 3);
    const std::string halt = file_halt(
        "FILSEC2 is " + s.path("SMALL/SEC2.DAT") + ": a record cannot be written to it: No space left on device", 34,
        "FILSEC2", kAllChoices);
    EXPECT_EQ(result.err.substr(0, halt.size()), halt);
    EXPECT_TRUE(s.read("FILSEC1.DAT") == records(input, 1, kSectionRecords));
    const std::string section = s.read("SMALL/SEC2.DAT");
    EXPECT_GT(section.size(), 0u);
    EXPECT_LT(section.size(), 300 * kRecord);
    EXPECT_EQ(section.size() % kRecord, 0u);
    EXPECT_TRUE(section == records(input, kSectionRecords + 1, kSectionRecords + section.size() / kRecord));
    for (const char* name : {"FILSEC3.DAT", "FILSEC4.DAT"}) EXPECT_EQ(s.read(name), "") << name;
  }
}

TEST(FullMedium, JoinOnAFullTmpfsKeepsWhatWasAppendedBefore) {
  Scratch s;
  SmallMedium medium(s, "SMALL", "64k");
  REQUIRE_MOUNTED(medium);
  const std::string before = e2e::pattern(40 * kRecord, 22);
  const std::string input = e2e::pattern(400 * kRecord, 23);
  s.write("SMALL/BIG.DAT", before + "\x1A");
  s.write("SEC.DAT", input);
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  e2e::Result result = e2e::run("section-join", {"INFILE1=SEC", "INFILE2=SMALL\\BIG"}, s.dir(), "x3");
  EXPECT_EQ(result.status, 4);
  // The records still buffered are tried once more at the close, and fail.
  const std::string halt =
      file_halt("INFILE2 is " + s.path("SMALL/BIG.DAT") + ": a record cannot be written to it: No space left on device",
                34, "INFILE2", kAllChoices);
  EXPECT_EQ(result.err.substr(0, halt.size()), halt);
  const std::string rebuilt = s.read("SMALL/BIG.DAT");
  ASSERT_GT(rebuilt.size(), before.size());
  EXPECT_EQ(rebuilt.size() % kRecord, 0u) << "the final 1A was replaced, no record is cut";
  EXPECT_TRUE(rebuilt == before + records(input, 1, (rebuilt.size() - before.size()) / kRecord));
}

// ---- Write-protected media: every open that would write meets a critical
// device error. "C" (and the end of standard input) cancels the run at once;
// "I" makes it the create halt; any other key tries again.

struct ProtectedCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* keys;
  // What standard error shows, with "RO/" for the host path of the medium.
  std::string err;
};

std::string with_medium(std::string text, const std::string& medium) {
  for (size_t at = text.find("RO/"); at != std::string::npos; at = text.find("RO/", at + medium.size()))
    text.replace(at, 3, medium);
  return text;
}

class WriteProtected : public ::testing::TestWithParam<ProtectedCase> {};

TEST_P(WriteProtected, CriticalErrorPromptDecides) {
  const ProtectedCase& c = GetParam();
  Scratch s;
  SmallMedium medium(s, "RO", "64k");
  REQUIRE_MOUNTED(medium);
  const std::string kept = e2e::pattern(2 * kRecord, 24);
  s.write("RO/OLD.DAT", kept);
  if (!medium.read_only()) GTEST_SKIP() << "the tmpfs cannot be made read-only";
  s.write("BIG.DAT", e2e::pattern(3 * kRecord));
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  e2e::Result result = e2e::run(c.program, c.args, s.dir(), c.keys);
  EXPECT_EQ(result.status, 4) << c.name;
  EXPECT_EQ(result.err, with_medium(c.err, s.path("RO") + "/")) << c.name;
  EXPECT_TRUE(s.read("RO/OLD.DAT") == kept) << c.name;
}

void PrintTo(const ProtectedCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, WriteProtected,
    ::testing::Values(
        ProtectedCase{"cancel", "section-split", {"INFILE1=BIG", "FILSEC1=RO\\SEC1"}, "C",
                      critical_prompt("FILSEC1", "RO/SEC1.DAT")},
        ProtectedCase{"no_operator", "section-split", {"INFILE1=BIG", "FILSEC1=RO\\SEC1"}, "",
                      critical_prompt("FILSEC1", "RO/SEC1.DAT")},
        ProtectedCase{"retry_then_cancel", "section-split", {"INFILE1=BIG", "FILSEC1=RO\\SEC1"}, "xc",
                      critical_prompt("FILSEC1", "RO/SEC1.DAT") + critical_prompt("FILSEC1", "RO/SEC1.DAT")},
        ProtectedCase{"ignore", "section-split", {"INFILE1=BIG", "FILSEC1=RO\\SEC1"}, "I012",
                      critical_prompt("FILSEC1", "RO/SEC1.DAT") +
                          file_halt("FILSEC1 is RO/SEC1.DAT: it cannot be created: Read-only file system", 42,
                                    "FILSEC1", kEndingChoices)},
        // Opened for update, then created: both are refused.
        ProtectedCase{"extension_ignored", "section-join", {"INFILE1=BIG", "INFILE2=RO\\OLD"}, "ii3",
                      critical_prompt("INFILE2", "RO/OLD.DAT") + critical_prompt("INFILE2", "RO/OLD.DAT") +
                          file_halt("INFILE2 is RO/OLD.DAT: it cannot be created: Read-only file system", 42,
                                    "INFILE2", kEndingChoices)},
        ProtectedCase{"extension_cancelled", "section-join", {"INFILE1=BIG", "INFILE2=RO\\OLD"}, "C",
                      critical_prompt("INFILE2", "RO/OLD.DAT")}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// An input on write-protected media is read as any other.
TEST(WriteProtected, InputIsReadWithoutAPrompt) {
  Scratch s;
  SmallMedium medium(s, "RO", "64k");
  REQUIRE_MOUNTED(medium);
  const std::string input = e2e::pattern(5 * kRecord, 25);
  s.write("RO/BIG.DAT", input);
  if (!medium.read_only()) GTEST_SKIP() << "the tmpfs cannot be made read-only";
  s.write("DVPARM.DAT", "");
  e2e::Result result = e2e::run("section-split", {"INFILE1=RO\\BIG"}, s.dir());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(s.read("FILSEC1.DAT") == input);
}

// ---- Short records and long lines.

TEST(ShortRecord, LastPieceOfTheJoinInputIsNeverAppended) {
  const std::string input = e2e::pattern(1000, 26);
  struct Case {
    const char* keys;
    int status;
  };
  for (Case c : {Case{"0", 0}, Case{"1", 0}, Case{"x2", 4}, Case{"3", 4}}) {
    Scratch s;
    s.write("SEC.DAT", input);
    s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
    s.write("BIG.DAT", "kept");
    e2e::Result result = e2e::run("section-join", {"INFILE1=SEC", "INFILE2=BIG"}, s.dir(), c.keys);
    EXPECT_EQ(result.status, c.status) << c.keys;
    EXPECT_EQ(result.err, file_halt("INFILE1 is " + s.path("SEC.DAT") +
                                        ": its last 488 bytes are not a whole 512-byte record and are not written",
                                    81, "INFILE1", kAllChoices))
        << c.keys;
    EXPECT_TRUE(s.read("BIG.DAT") == "kept" + input.substr(0, kRecord)) << c.keys;
  }
}

TEST(ShortRecord, ParametersShorterThanTheirViewCountAsNotFound) {
  const std::string input = e2e::pattern(3 * kRecord, 27);
  struct Case {
    const char* keys;
    int status;
  };
  for (Case c : {Case{"0", 0}, Case{"3", 4}}) {
    Scratch s;
    s.write("SEC.DAT", input);
    s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999).substr(0, 30));
    e2e::Result result = e2e::run("section-join", {"INFILE1=SEC", "INFILE2=BIG"}, s.dir(), c.keys);
    EXPECT_EQ(result.status, c.status) << c.keys;
    EXPECT_EQ(result.err, file_halt("DVPARM is " + s.path("DVPARM.DAT") +
                                        ": its last 30 bytes are not a whole 50-byte record and are not written",
                                    81, "DVPARM", kAllChoices))
        << c.keys;
    // The bounds stay 0: nothing is copied, but INFILE2 was created.
    EXPECT_EQ(s.read("BIG.DAT"), "") << c.keys;
  }
}

TEST(LongLine, ListingLineLongerThanTheRecordHalts82) {
  std::string listing = e2e::listing(1000);
  listing.insert(listing.find("\r\n") + 2, std::string(65, 'L') + "\r\n");  // a second line of 65
  struct Case {
    const char* keys;
    int status;
  };
  for (Case c : {Case{"02", 4}, Case{"03", 4}, Case{"01", 0}}) {
    Scratch s;
    s.write("DIRIN.DAT", listing);
    s.write("DVPARM.DAT", "");
    s.write("OUT.DAT", "kept");
    e2e::Result result = e2e::run("listing-scan", {"INFILE2=OUT"}, s.dir(), c.keys);
    EXPECT_EQ(result.status, c.status) << c.keys;
    const std::string halt = file_halt(
        "DIRIN is " + s.path("DIRIN.DAT") + ": a line of 65 characters is longer than its records of 64 and is skipped",
        82, "DIRIN", kMargin + "1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT\n");
    EXPECT_EQ(result.err.substr(0, halt.size()), halt) << c.keys;
    const std::string out = s.read("OUT.DAT");
    if (c.status == 4) {
      EXPECT_EQ(out, "kept") << c.keys;
    } else {
      // SKIP ends the calculations of that cycle; the next one pads: only
      // whole pad bytes follow what was there.
      EXPECT_EQ(out.substr(0, 4), "kept");
      EXPECT_EQ(out.find_first_not_of('\xFF', 4), std::string::npos);
    }
  }
}

// ---- A front end whose parameter file cannot take its record: the halt
// comes when the file is closed, and the command files written after it
// are kept whatever the choice.

TEST(FullMedium, DividePromptKeepsItsCommandLinesWhenDvparmCannotBeWritten) {
  const std::string kFieldExit = "\x05";
  const std::string screen =
      "BIG.DAT" + kFieldExit + "C:\\DATA" + kFieldExit + "1" + kFieldExit + "1" + kFieldExit + "\r";
  struct Case {
    const char* keys;
    int status;
  };
  for (Case c : {Case{"0", 0}, Case{"3", 4}}) {
    Scratch s;
    e2e::Result result = e2e::run("divide-prompt", {"DVPARM=\\DEV\\FULL."}, s.dir(), screen + c.keys,
                                  {"PATH=" + e2e::bin_dir() + ":/usr/bin:/bin"});
    EXPECT_EQ(result.status, c.status) << c.keys << result.err;
    EXPECT_EQ(
        count(result.err, file_halt("DVPARM is /dev/full: a record cannot be written to it: No space left on device",
                                    34, "DVPARM", kAllChoices)),
        1u)
        << result.err;
    EXPECT_EQ(s.read("DIV2.DAT"), "ECHO OFF\rSYSDV3 INFILE1=BIG.DAT     .\r") << c.keys;
    EXPECT_EQ(s.read("DIV3.DAT"), "") << c.keys;
  }
}

}  // namespace
