// The operator's whole journey with the built programs: divide-job onto
// folders standing for diskettes, combine-job back, in line mode (one
// standard input for the front end and the prompts) and in tmux; the sizes
// at the edges of records and sections; and the faults an operator meets
// (a full or write-protected diskette, a damaged section, sections out of
// order, the end of the input, bad command files, shell metacharacters).
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"
#include "tests/support/small_medium.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using e2e::Scratch;
using e2e::Session;

constexpr size_t kSection = 1106944;
constexpr size_t kLimit = 9999872;
const std::string kFieldExit = "\x05";
const std::string kEnter = "\r";

std::string divide_keys(const std::string& name, const std::string& path, const std::string& type,
                        const std::string& option = "1") {
  return name + kFieldExit + path + kFieldExit + type + kFieldExit + option + kFieldExit + kEnter;
}

std::string combine_keys(int section, const std::string& to = "BIG") {
  return "FILSEC" + std::to_string(section) + kFieldExit + "DAT" + kFieldExit + "512" + kFieldExit + "999999999" +
         kFieldExit + to + kFieldExit + "DAT" + kFieldExit + kFieldExit + "1" + kFieldExit + kEnter;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A procedure that refused: exit status 1 and the reason on standard error.
void expect_refused(const e2e::Result& result, const std::string& reason) {
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_TRUE(contains(result.err, reason)) << result.err;
}

// A scratch directory with the divide side (work), drive A: and the join side.
struct Journey {
  Scratch s;
  Journey() {
    s.make_dir("work");
    s.make_dir("A");
    s.make_dir("join");
  }
  std::string a() const { return s.path("A"); }
  std::vector<std::string> env() const { return {"DOS_DRIVE_A=" + a()}; }

  // The content of drive A: moved to the folder of diskette n, or back.
  void take_out(int n) const {
    std::string disk = s.path("disk" + std::to_string(n));
    fs::create_directories(disk);
    for (const auto& entry : fs::directory_iterator(a()))
      fs::rename(entry.path(), disk + "/" + entry.path().filename().string());
  }
  void put_in(int n) const {
    for (const auto& entry : fs::directory_iterator(a())) fs::remove_all(entry.path());
    std::string disk = s.path("disk" + std::to_string(n));
    for (const auto& entry : fs::directory_iterator(disk))
      fs::copy(entry.path(), a() + "/" + entry.path().filename().string());
  }

  // A command file of the given lines (CR-ended, as the front ends write them).
  void command_file(const std::string& dir, const std::string& name, const std::vector<std::string>& lines) const {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r";
    s.write(dir + "/" + name, bytes);
  }
  e2e::Result run_file(const std::string& dir, const std::string& file, const std::string& answers,
                       std::vector<std::string> extra = {}) const {
    std::vector<std::string> environment = env();
    environment.insert(environment.end(), extra.begin(), extra.end());
    return e2e::run("run-command-file", {file}, s.path(dir), answers, environment);
  }
  // Divides work/BIG.DAT onto the one folder of drive A: with SYSDV3.
  e2e::Result divide(const std::string& answers = std::string(6, '\n')) const {
    command_file("work", "DIV2.DAT", {"ECHO OFF", "SYSDV3 INFILE1=BIG.DAT     ."});
    return run_file("work", "DIV2", answers);
  }
  // Joins section n from drive A: onto join/BIG.DAT with SYSCB2.
  e2e::Result join(int n, const std::string& to = "BIG     ") const {
    s.write("join/DVPARM.DAT", e2e::combine_parameters(512, 999999999));
    command_file("join", "CMB2.DAT",
                 {"ECHO OFF", "SYSCB2 INFILE1=FILSEC" + std::to_string(n) + " .DAT,INFILE2=" + to + ".DAT"});
    return run_file("join", "CMB2", "\n");
  }
};

// ---- The journey of a file of three and a half sections, not a whole
// number of records: divide-job onto four diskettes, swapped at each
// prompt, then four runs of combine-job.

TEST(Journey, DividesOntoFourDiskettesAndJoinsBackByteForByte) {
  Journey j;
  const std::string original = e2e::pattern(3 * kSection + kSection / 2 + 77);
  j.s.write("work/BIG.DAT", original);

  Session divide("divide-job", {}, j.s.path("work"), j.env());
  divide.send(divide_keys("BIG.DAT", "C:\\DATA", "1"));
  for (int n = 1; n <= 4; ++n) {
    ASSERT_TRUE(divide.wait_for("Insert diskette " + std::to_string(n) + " of 4 in drive A: and press Enter"))
        << divide.output();
    if (n > 1) j.take_out(n - 1);
    divide.send("\n");
    ASSERT_TRUE(divide.wait_for("FILSEC" + std::to_string(n) + ".DAT written to A: and verified")) << divide.output();
  }
  ASSERT_EQ(divide.finish(), 0) << divide.output();
  j.take_out(4);
  EXPECT_TRUE(contains(divide.output(), "BIG.DAT divided onto 4 diskettes")) << divide.output();
  EXPECT_TRUE(contains(divide.output(), "drive type 1 (5.25-inch drive, 1.2 MB)")) << divide.output();
  EXPECT_FALSE(j.s.exists("work/SPLITPAD.DAT")) << "the padded copy is removed";
  EXPECT_TRUE(contains(divide.output(), "dividing a copy padded with")) << divide.output();
  EXPECT_FALSE(contains(divide.output(), "SPLITPAD")) << "the job's work file is not the operator's";
  // Each diskette checks by itself with sha256sum.
  for (int n = 1; n <= 4; ++n) {
    std::string disk = j.s.path("disk" + std::to_string(n));
    EXPECT_EQ(
        std::system(
            ("cd " + e2e::shell_quote(disk) + " && sha256sum -c --status FILSEC" + std::to_string(n) + ".SUM").c_str()),
        0)
        << "diskette " << n;
  }

  for (int n = 1; n <= 4; ++n) {
    j.put_in(n);
    Session combine("combine-job", {}, j.s.path("join"), j.env());
    combine.send(combine_keys(n));
    ASSERT_TRUE(combine.wait_for("Insert the diskette holding FILSEC" + std::to_string(n) + ".DAT in drive A:"))
        << combine.output();
    combine.send("\n");
    ASSERT_EQ(combine.finish(), 0) << combine.output();
    EXPECT_TRUE(contains(combine.output(), "FILSEC" + std::to_string(n) + ".DAT joined onto BIG.DAT"))
        << combine.output();
    if (n == 4) {
      EXPECT_TRUE(contains(combine.output(), "BIG.DAT rebuilt: 3874381 bytes, checksum matches")) << combine.output();
    }
  }
  EXPECT_TRUE(j.s.read("join/BIG.DAT") == original) << "the rebuilt file differs";
}

// The whole of each job in one write: the front end's keys and then the
// answers, on one stream. A single folder holds every diskette.
TEST(Journey, EachJobRunsFromOneWriteOfItsKeysAndAnswers) {
  Journey j;
  const std::string original = e2e::pattern(kSection + 1000, 7);
  j.s.write("work/BIG.DAT", original);
  e2e::Result divide =
      e2e::run("divide-job", {}, j.s.path("work"), divide_keys("BIG.DAT", "C:\\DATA", "4") + "\n\n", j.env());
  ASSERT_EQ(divide.status, 0) << divide.out << divide.err;
  EXPECT_TRUE(contains(divide.out, "FILSEC2.DAT written to A: and verified, 1024 bytes")) << divide.out;
  EXPECT_TRUE(contains(divide.out, "drive type 4 (3.5-inch drive, 2.88 MB)")) << divide.out;
  for (int n = 1; n <= 2; ++n) {
    e2e::Result combine = e2e::run("combine-job", {}, j.s.path("join"), combine_keys(n) + "\n", j.env());
    ASSERT_EQ(combine.status, 0) << combine.out << combine.err;
  }
  EXPECT_TRUE(j.s.read("join/BIG.DAT") == original);
}

TEST(Journey, OptionNinetyNineEndsTheJobAndKeysRunningOutFailIt) {
  Journey j;
  e2e::Result leave =
      e2e::run("divide-job", {}, j.s.path("work"), divide_keys("BIG.DAT", "C:\\DATA", "1", "99"), j.env());
  EXPECT_EQ(leave.status, 0) << leave.err;
  // The front end's files went to the job's private folder.
  for (const char* file : {"work/DIV2.DAT", "work/DIV3.DAT", "work/DVPARM.DAT"}) EXPECT_FALSE(j.s.exists(file)) << file;

  for (const std::string& keys : {std::string(), std::string("BIG.DAT") + kFieldExit, divide_keys("", "", "1")}) {
    e2e::Result ran_out = e2e::run("divide-job", {}, j.s.path("work"), keys, j.env());
    EXPECT_EQ(ran_out.status, 1) << keys;
    EXPECT_TRUE(contains(ran_out.err, "divide-job: the keys ran out before divide-prompt accepted a request"))
        << ran_out.err;
  }
  e2e::Result combine = e2e::run("combine-job", {}, j.s.path("join"), "", j.env());
  EXPECT_EQ(combine.status, 1);
  EXPECT_TRUE(contains(combine.err, "the keys ran out before combine-prompt accepted a request")) << combine.err;
}

// Drive type 3, the DOS way: DIV3 lists the file in DIRIN.DAT before DIV2
// divides it from its path; the file itself is left as it was.
TEST(Journey, DriveTypeThreeListsTheFileThenDividesItFromItsPath) {
  Journey j;
  j.s.make_dir("C/DATA");
  const std::string original = e2e::pattern(25307, 3);
  j.s.write("C/DATA/BIG.DAT", original);
  std::vector<std::string> env = j.env();
  env.push_back("DOS_DRIVE_C=" + j.s.path("C"));
  e2e::Result form = e2e::run("divide-prompt", {}, j.s.path("work"), divide_keys("BIG.DAT", "C:\\DATA", "3"), env);
  ASSERT_EQ(form.status, 0) << form.err;
  e2e::Result divide = e2e::run("run-command-file", {"DIV3.DAT"}, j.s.path("work"), "", env);
  ASSERT_EQ(divide.status, 0) << divide.out << divide.err;
  e2e::Result written = e2e::run("run-command-file", {"DIV2.DAT"}, j.s.path("work"), "\n", env);
  ASSERT_EQ(written.status, 0) << written.out << written.err;
  divide.out += written.out;
  std::string listing = j.s.read("work/DIRIN.DAT");
  std::vector<std::string> lines;
  for (size_t at = 0; at < listing.size();) {
    size_t end = listing.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    lines.push_back(listing.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_GE(lines.size(), 5u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 64u);
  EXPECT_EQ(lines[4].substr(0, 21), "BIG      DAT    25307");
  EXPECT_TRUE(contains(divide.out, "BIG      DAT    25307")) << "the listing is shown";
  EXPECT_TRUE(contains(divide.out, "drive type 3 (3.5-inch drive, 1.44 MB)")) << divide.out;
  EXPECT_TRUE(j.s.read("C/DATA/BIG.DAT") == original);
  EXPECT_EQ(j.s.read("A/FILSEC1.DAT").size(), 25600u);  // 25307 padded to 50 records
}

// ---- Sizes at the edges of records, sections and the six-section limit.

struct SizeCase {
  const char* name;
  size_t size;
  int diskettes;
};

class JourneySizes : public testing::TestWithParam<SizeCase> {};

TEST_P(JourneySizes, ComeBackByteForByte) {
  Journey j;
  const SizeCase& c = GetParam();
  // A file larger than six diskettes of drive type 1 take goes onto a
  // medium mounted in drive A: that takes more (a stick): a plain folder
  // counts as a diskette of the drive type.
  std::optional<e2e::SmallMedium> stick;
  if (c.size > 5 * kSection + 1212416) {
    stick.emplace(j.s, "A", "16m");
    REQUIRE_MOUNTED(*stick);
  }
  const std::string original = e2e::pattern(c.size, 11);
  j.s.write("work/BIG.DAT", original);
  e2e::Result divide = j.divide();
  ASSERT_EQ(divide.status, 0) << divide.out << divide.err;
  EXPECT_TRUE(contains(divide.out,
                       "divided onto " + std::to_string(c.diskettes) + (c.diskettes == 1 ? " diskette" : " diskettes")))
      << divide.out;
  for (int n = 1; n <= c.diskettes; ++n) {
    e2e::Result join = j.join(n);
    ASSERT_EQ(join.status, 0) << join.out << join.err;
  }
  EXPECT_TRUE(j.s.read("join/BIG.DAT") == original);
}

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, JourneySizes,
                         testing::Values(SizeCase{"empty", 0, 1}, SizeCase{"one_byte", 1, 1},
                                         SizeCase{"one_record_less_a_byte", 511, 1}, SizeCase{"one_record", 512, 1},
                                         SizeCase{"one_section", kSection, 1},
                                         SizeCase{"one_section_and_a_byte", kSection + 1, 2},
                                         SizeCase{"six_sections_full", kLimit, 6}),
                         [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(JourneySizes, OneByteOverTheSixSectionsIsRefusedBeforeAnythingIsWritten) {
  Journey j;
  j.s.write("work/BIG.DAT", e2e::pattern(kLimit + 1));
  e2e::Result divide = j.divide();
  expect_refused(divide, "BIG.DAT is 9999873 bytes: 1 byte more than six sections hold (9999872 bytes)");
  EXPECT_TRUE(fs::is_empty(j.a()));
  EXPECT_FALSE(j.s.exists("work/FILSEC1.DAT")) << "section-split did not run";
  EXPECT_TRUE(contains(divide.err, "run-command-file: SYSDV3 ended with exit status 1 in DIV2.DAT, line 2"));
}

// ---- Faults.

TEST(JourneyFaults, AFullDisketteIsNeverReportedWrittenAndAnotherOneIsTaken) {
  Journey j;
  e2e::SmallMedium medium(j.s, "A", "1m");
  REQUIRE_MOUNTED(medium);
  j.s.write("work/BIG.DAT", e2e::pattern(kSection));
  j.command_file("work", "DIV2.DAT", {"ECHO OFF", "SYSDV3 INFILE1=BIG.DAT     ."});
  Session divide("run-command-file", {"DIV2"}, j.s.path("work"), j.env());
  ASSERT_TRUE(divide.wait_for("Insert diskette 1 of 1 in drive A: and press Enter")) << divide.output();
  divide.send("\n");
  ASSERT_TRUE(
      divide.wait_for("note: the medium in drive A: holds 1048576 bytes; drive type 1 is a 5.25-inch drive, "
                      "1.2 MB (1228800 bytes)"))
      << divide.output();
  ASSERT_TRUE(divide.wait_for("FILSEC1.DAT was not written: the diskette in drive A: has 1048576 bytes free"))
      << divide.output();
  // The hint fits one line of an 80-column terminal, as the prompt does.
  const std::string hint = "Press Enter to try again with this or another diskette, or S and Enter to stop.";
  EXPECT_LT(hint.size(), 80u);
  ASSERT_TRUE(divide.wait_for(hint + "\nInsert diskette 1 of 1 in drive A: and press Enter\n")) << divide.output();
  // A larger diskette: the folder without the small medium.
  medium.eject();
  divide.send("\n");
  EXPECT_EQ(divide.finish(), 0) << divide.output();
  EXPECT_TRUE(contains(divide.output(), "FILSEC1.DAT written to A: and verified, 1106944 bytes")) << divide.output();
  EXPECT_TRUE(j.s.read("A/FILSEC1.DAT") == e2e::pattern(kSection));
}

// Drive A: mapped to the folder where the divide runs: the section made
// here and the one to be written there are one file, and writing the one
// would empty the other.
TEST(JourneyFaults, DriveAThatIsTheCurrentDirectoryIsRefusedBeforeAnythingIsWritten) {
  Journey j;
  const std::string original = e2e::pattern(kSection + 512);
  j.s.write("work/BIG.DAT", original);
  for (const std::string& folder : {j.s.path("work"), std::string("."), j.s.path("work") + "/"}) {
    j.command_file("work", "DIV2.DAT", {"ECHO OFF", "SYSDV3 INFILE1=BIG.DAT     ."});
    e2e::Result divide = j.run_file("work", "DIV2", "Y\nY\nY\n", {"DOS_DRIVE_A=" + folder});
    expect_refused(divide, "drive A: is the folder where the file is divided");
    EXPECT_FALSE(j.s.exists("work/FILSEC1.DAT")) << folder;
    EXPECT_TRUE(j.s.read("work/BIG.DAT") == original) << folder;
  }
}

TEST(JourneyFaults, AWriteProtectedDisketteIsSaidSoAndTheOperatorMayStop) {
  Journey j;
  e2e::SmallMedium medium(j.s, "A", "4m");
  REQUIRE_MOUNTED(medium);
  if (!medium.read_only()) GTEST_SKIP() << "the tmpfs cannot be made read-only";
  j.s.write("work/BIG.DAT", e2e::pattern(5000));
  e2e::Result divide = j.divide("\nS\n");
  EXPECT_EQ(divide.status, 4);
  EXPECT_TRUE(contains(divide.err, "FILSEC1.DAT was not written: the diskette in drive A: is write-protected"))
      << divide.err;
  EXPECT_TRUE(contains(divide.err, "stopped: no section is on a diskette; FILSEC1.DAT is not written")) << divide.err;
  EXPECT_FALSE(contains(divide.out, "verified"));
}

TEST(JourneyFaults, TheEndOfTheInputAtAPromptStopsAndKeepsWhatIsWritten) {
  Journey j;
  const std::string original = e2e::pattern(kSection + 512);
  j.s.write("work/BIG.DAT", original);
  // The end of the input, or Ctrl-D, at the second prompt.
  for (const std::string& answers : {std::string("\n"), std::string("\n\x04\n")}) {
    fs::remove_all(j.a());
    fs::create_directories(j.a());
    e2e::Result divide = j.divide(answers);
    EXPECT_EQ(divide.status, 4);
    EXPECT_TRUE(contains(divide.err, "stopped: FILSEC1.DAT is on its diskette; FILSEC2.DAT is not written"))
        << divide.err;
    EXPECT_TRUE(j.s.read("A/FILSEC1.DAT") == original.substr(0, kSection));
    EXPECT_FALSE(j.s.exists("A/FILSEC2.DAT"));
    EXPECT_TRUE(j.s.read("work/FILSEC2.DAT") == original.substr(kSection))
        << "the section stays in the current directory";
  }
  // The end of the input at the first prompt: both sections are left.
  e2e::Result divide = j.divide("");
  EXPECT_EQ(divide.status, 4);
  EXPECT_TRUE(contains(divide.err, "stopped: no section is on a diskette; FILSEC1.DAT and FILSEC2.DAT are not written"))
      << divide.err;
}

TEST(JourneyFaults, ADisketteThatHoldsTheSectionIsAskedAbout) {
  Journey j;
  j.s.write("work/BIG.DAT", e2e::pattern(2000, 5));
  j.s.write("A/FILSEC1.DAT", "an older section");
  j.command_file("work", "DIV2.DAT", {"SYSDV3 INFILE1=BIG.DAT     ."});
  Session divide("run-command-file", {"DIV2"}, j.s.path("work"), j.env());
  divide.send("\n");
  ASSERT_TRUE(divide.wait_for("A:\\FILSEC1.DAT is already on this diskette (16 bytes). Overwrite it?"))
      << divide.output();
  divide.send("N\n");
  ASSERT_TRUE(divide.wait_for("Insert diskette 1 of 1 in drive A:")) << divide.output();
  EXPECT_EQ(j.s.read("A/FILSEC1.DAT"), "an older section");
  divide.send("\n");
  ASSERT_TRUE(divide.wait_for("Overwrite it?")) << divide.output();
  divide.send("Y\n");
  EXPECT_EQ(divide.finish(), 0) << divide.output();
  EXPECT_EQ(j.s.read("A/FILSEC1.DAT").size(), 2048u);
}

TEST(JourneyFaults, ADamagedSectionIsRefusedAndTheToFileIsUntouched) {
  Journey j;
  j.s.write("work/BIG.DAT", e2e::pattern(2 * kSection));
  ASSERT_EQ(j.divide().status, 0);
  ASSERT_EQ(j.join(1).status, 0);
  const std::string before = j.s.read("join/BIG.DAT");
  std::string section = j.s.read("A/FILSEC2.DAT");
  section[1000] ^= 1;
  j.s.write("A/FILSEC2.DAT", section);
  expect_refused(j.join(2),
                 "A:\\FILSEC2.DAT is damaged or of another job: its checksum differs from the one in "
                 "A:\\FILSEC2.JOB; BIG.DAT is untouched");
  EXPECT_TRUE(j.s.read("join/BIG.DAT") == before);

  // Without its checksum file the job record's checksum still refuses it.
  fs::remove(j.a() + "/FILSEC2.SUM");
  expect_refused(j.join(2), "A:\\FILSEC2.DAT is damaged or of another job");
  EXPECT_TRUE(j.s.read("join/BIG.DAT") == before);
}

TEST(JourneyFaults, SectionsJoinedTwiceOutOfOrderOrFromAnotherJobAreRefused) {
  Journey j;
  j.s.write("work/BIG.DAT", e2e::pattern(3 * kSection, 1));
  ASSERT_EQ(j.divide().status, 0);
  ASSERT_EQ(j.join(1).status, 0);
  const std::string before = j.s.read("join/BIG.DAT");

  expect_refused(j.join(1),
                 "FILSEC1.DAT is section 1 of 3 of BIG.DAT, but BIG.DAT holds section 1 of this job (1106944 bytes), "
                 "so section 2 (FILSEC2.DAT) comes next");
  expect_refused(j.join(3), "so section 2 (FILSEC2.DAT) comes next");

  // The diskettes of another file of the same size.
  j.s.write("work/BIG.DAT", e2e::pattern(3 * kSection, 2));
  ASSERT_EQ(j.divide("\nY\n\nY\n\nY\n").status, 0) << "each diskette is overwritten";
  expect_refused(j.join(2), "BIG.DAT holds 1106944 bytes that are not the first sections of this job");
  EXPECT_TRUE(j.s.read("join/BIG.DAT") == before);
}

// A range that covers part of a section copies that part and says that
// nothing is checked; without DOS_DRIVE_A the section is taken from the
// current directory; without a job record the join is section-join's alone.
TEST(JourneyJoin, PartialRangesAndSectionsWithoutTheirDisketteOrJobRecord) {
  Journey j;
  const std::string original = e2e::pattern(2 * kSection, 6);
  j.s.write("work/BIG.DAT", original);
  ASSERT_EQ(j.divide().status, 0);
  j.s.write("join/DVPARM.DAT", e2e::combine_parameters(1024, 2048));
  j.command_file("join", "CMB2.DAT", {"SYSCB2 INFILE1=FILSEC2 .DAT,INFILE2=PART    .DAT"});
  e2e::Result part = j.run_file("join", "CMB2", "\n");
  ASSERT_EQ(part.status, 0) << part.err;
  EXPECT_TRUE(contains(part.out,
                       "The range 1024 to 2048 covers only part of FILSEC2.DAT: no order check and no final "
                       "comparison."))
      << part.out;
  // Records 2 to 4 of the section: 1024 <= 512 k <= 2048.
  EXPECT_TRUE(j.s.read("join/PART.DAT") == original.substr(kSection + 512, 1536));

  // From the current directory: the section without its companions, onto a
  // file that ends in a DOS end-of-file mark, which the first record replaces.
  // Nothing checks it, so the operator is asked first.
  fs::copy(j.a() + "/FILSEC1.DAT", j.s.path("join/FILSEC1.DAT"));
  j.s.write("join/OLD.DAT", std::string("abc\x1A"));
  j.s.write("join/DVPARM.DAT", e2e::combine_parameters(512, 999999999));
  j.command_file("join", "CMB2.DAT", {"SYSCB2 INFILE1=FILSEC1 .DAT,INFILE2=OLD     .DAT"});
  e2e::Result refused = e2e::run("run-command-file", {"CMB2"}, j.s.path("join"), "");
  EXPECT_EQ(refused.status, 4) << refused.err;
  EXPECT_TRUE(contains(refused.err, "SYSCB2: stopped: nothing was joined")) << refused.err;
  EXPECT_EQ(j.s.read("join/OLD.DAT"), std::string("abc\x1A"));
  e2e::Result here = e2e::run("run-command-file", {"CMB2"}, j.s.path("join"), "Y\n");
  ASSERT_EQ(here.status, 0) << here.err;
  EXPECT_TRUE(contains(here.out, "No job record FILSEC1.JOB beside FILSEC1.DAT: nothing can check the order"))
      << here.out;
  EXPECT_TRUE(j.s.read("join/OLD.DAT") == "abc" + original.substr(0, kSection));
}

TEST(JourneyFaults, AnUnknownCommandOrAFailingProcedureStopsTheFile) {
  Journey j;
  j.command_file("work", "RUN.BAT", {"ECHO OFF", "REM nothing", "ECHO first", "FOO BAR", "ECHO second"});
  e2e::Result unknown = j.run_file("work", "RUN.BAT", "");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(contains(unknown.err, "run-command-file: unknown command \"FOO\" in RUN.BAT, line 4")) << unknown.err;
  EXPECT_TRUE(contains(unknown.out, "first"));
  EXPECT_FALSE(contains(unknown.out, "second"));
  EXPECT_FALSE(contains(unknown.out, "REM")) << "echo is off";

  j.s.make_dir("own");
  j.s.write("own/FAIL", "#!/bin/sh\nexit 3\n");
  chmod(j.s.path("own/FAIL").c_str(), 0755);
  j.command_file("work", "RUN.BAT", {"fail now", "ECHO second"});
  e2e::Result failing = j.run_file("work", "RUN.BAT", "", {"DOS_PROCEDURES=" + j.s.path("own")});
  EXPECT_EQ(failing.status, 3);
  EXPECT_TRUE(contains(failing.err, "fail ended with exit status 3 in RUN.BAT, line 1")) << failing.err;
  EXPECT_FALSE(contains(failing.out, "second"));

  e2e::Result missing = j.run_file("work", "NONE", "");
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(contains(missing.err, "NONE.DAT")) << missing.err;
}

// A word or an argument of a command file in a message: its control bytes
// made visible and a long one cut, never the terminal acted on or flooded.
// A NUL byte ends neither the word ("SYSCB2", NUL, "XYZ" is no procedure)
// nor the argument (an own procedure is not run on the part before it).
TEST(JourneyFaults, WordsAndArgumentsInMessagesShowTheirControlBytesAndAreCut) {
  Journey j;
  j.s.make_dir("own");
  j.s.write("own/SYSDV2", "#!/bin/sh\ntouch " + e2e::shell_quote(j.s.path("RAN")) + "\n");
  chmod(j.s.path("own/SYSDV2").c_str(), 0755);
  const std::string megabyte(1000000, 'A');  // a command file holds at most 1 MiB
  struct {
    std::string line;
    std::string said;
  } cases[] = {
      {std::string("SYSCB2\0XYZ", 10), "unknown command \"SYSCB2<00>XYZ\""},
      {std::string("SYSDV2\0", 7), "unknown command \"SYSDV2<00>\""},
      {std::string("SYSDV2 A\0B", 10),
       "the argument \"A<00>B\" holds a NUL byte, which no program can be given; "
       "SYSDV2 is not run in RUN.BAT, line 2"},
      {"\x1b]0;title\x07\x1b[2J", "unknown command \"<1B>]0;title<07><1B>[2J\""},
      {megabyte, "unknown command \"" + megabyte.substr(0, 64) + "... (1000000 bytes)\""},
      {"SYSDV3 INFILE1=" + megabyte + " .",
       "the argument \"INFILE1=" + megabyte.substr(0, 56) + "... (1000010 bytes)\""},
  };
  for (const auto& c : cases) {
    j.command_file("work", "RUN.BAT", {"ECHO OFF", c.line});
    e2e::Result run = j.run_file("work", "RUN.BAT", "", {"DOS_PROCEDURES=" + j.s.path("own")});
    EXPECT_EQ(run.status, 1) << c.said;
    EXPECT_TRUE(contains(run.err, c.said)) << run.err.substr(0, 300);
    EXPECT_LT(run.err.size(), 400u) << c.said;
  }
  EXPECT_FALSE(j.s.exists("RAN")) << "a word with a NUL ran the procedure before it";
}

// Nothing in a line is ever interpreted: a file named with characters that
// a shell would act on is divided and joined as a name, and a procedure of
// the operator's gets the argument text exactly.
TEST(JourneyFaults, ShellMetacharactersAreTakenAsTextAndNothingElseRuns) {
  Journey j;
  j.s.make_dir("bin");
  j.s.write("bin/X", "#!/bin/sh\ntouch " + e2e::shell_quote(j.s.path("RAN")) + "\n");
  chmod(j.s.path("bin/X").c_str(), 0755);
  const std::vector<std::string> path{"PATH=" + j.s.path("bin") + ":/usr/bin:/bin"};
  const std::string name = "$(X)&'Y'.DAT";
  const std::string original = e2e::pattern(3000, 9);
  j.s.write("work/" + name, original);
  j.command_file("work", "DIV2.DAT", {"SYSDV3 INFILE1=" + name + "."});
  ASSERT_EQ(j.run_file("work", "DIV2", "\n", path).status, 0);
  j.s.write("join/DVPARM.DAT", e2e::combine_parameters(512, 999999999));
  j.command_file("join", "CMB2.DAT", {"SYSCB2 INFILE1=FILSEC1 .DAT,INFILE2=$(X)&'Y'.DAT"});
  e2e::Result join = j.run_file("join", "CMB2", "\n", path);
  ASSERT_EQ(join.status, 0) << join.err;
  EXPECT_TRUE(j.s.read("join/" + name) == original);

  j.command_file("work", "BAD.DAT", {"SYSDV3 INFILE1=A;X|X.DAT .", "X;X", "$(X)"});
  e2e::Result refused = j.run_file("work", "BAD", "\n", path);
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(contains(refused.err, "SYSDV3: the argument \"INFILE1=A;X|X.DAT .\" is refused")) << refused.err;

  j.command_file("work", "BAD.DAT", {"X;X a", "$(X)"});
  EXPECT_EQ(j.run_file("work", "BAD", "", path).status, 1);
  EXPECT_FALSE(j.s.exists("RAN")) << "a shell ran something";

  j.s.make_dir("own");
  j.s.write("own/ARGS", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " + e2e::shell_quote(j.s.path("got")) + "\n");
  chmod(j.s.path("own/ARGS").c_str(), 0755);
  j.command_file("work", "ARGS.DAT", {"args a;b | $(X) 'c' \"d\"  e"});
  ASSERT_EQ(j.run_file("work", "ARGS", "", {"DOS_PROCEDURES=" + j.s.path("own"), path[0]}).status, 0);
  EXPECT_EQ(j.s.read("got"), "1|a;b | $(X) 'c' \"d\"  e");
  EXPECT_FALSE(j.s.exists("RAN"));
}

TEST(JourneyFaults, TheOperatorsOwnProcedureWinsOverTheBuiltInOne) {
  Journey j;
  j.s.make_dir("own");
  j.s.write("own/sysdv3", "#!/bin/sh\nprintf '%s' \"$1\" > " + e2e::shell_quote(j.s.path("got")) + "\n");
  chmod(j.s.path("own/sysdv3").c_str(), 0755);
  j.command_file("work", "DIV2.DAT", {"ECHO OFF", "SYSDV3 INFILE1=BIG.DAT     ."});
  e2e::Result run = j.run_file("work", "DIV2", "", {"DOS_PROCEDURES=" + j.s.path("own")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(j.s.read("got"), "INFILE1=BIG.DAT     .");
}

// The operator's own procedures run only from a folder that nobody else
// can change: a planted program in a folder or file that another user can
// write (or owns) is refused, and the built-in procedure does not run
// either, as the operator meant their own.
TEST(JourneyFaults, TheOperatorsOwnProcedureRunsOnlyFromATrustedFolder) {
  const bool root = geteuid() == 0;
  const passwd* nobody = getpwnam("nobody");
  struct {
    const char* name;
    mode_t folder_mode, file_mode;
    bool folder_to_nobody, file_to_nobody;
    std::string said;  // after "run-command-file: ", @ for the folder; "" when the procedure runs
  } cases[] = {
      {"a good folder", 0755, 0755, false, false, ""},
      {"a world-writable folder", 0777, 0755, false, false,
       "the folder of DOS_PROCEDURES, @, is writable by others: none of its procedures is run"},
      {"a folder like /tmp", 01777, 0755, false, false,
       "the folder of DOS_PROCEDURES, @, is writable by others: none of its procedures is run"},
      {"a group-writable folder", 0775, 0755, false, false,
       "the folder of DOS_PROCEDURES, @, is writable by its group: none of its procedures is run"},
      {"a world-writable file", 0755, 0757, false, false,
       "the procedure SYSDV3 in the folder of DOS_PROCEDURES, @, is writable by others: it is not run"},
      {"another user's folder", 0755, 0755, true, false, "the folder of DOS_PROCEDURES, @, is owned by another user"},
      {"another user's file", 0755, 0755, false, true,
       "the procedure SYSDV3 in the folder of DOS_PROCEDURES, @, is owned by another user"},
  };
  for (const auto& c : cases) {
    if ((c.folder_to_nobody || c.file_to_nobody) && (!root || !nobody)) {
      std::cout << "skipped without root and the user nobody: " << c.name << "\n";
      continue;
    }
    Journey j;
    j.s.write("work/BIG.DAT", e2e::pattern(3000, 2));
    j.s.make_dir("own");
    const std::string folder = j.s.path("own"), file = j.s.path("own/SYSDV3");
    j.s.write("own/SYSDV3", "#!/bin/sh\ntouch " + e2e::shell_quote(j.s.path("RAN")) + "\n");
    chmod(file.c_str(), c.file_mode);
    chmod(folder.c_str(), c.folder_mode);
    if (c.folder_to_nobody) {
      ASSERT_EQ(chown(folder.c_str(), nobody->pw_uid, static_cast<gid_t>(-1)), 0);
    }
    if (c.file_to_nobody) {
      ASSERT_EQ(chown(file.c_str(), nobody->pw_uid, static_cast<gid_t>(-1)), 0);
    }
    j.command_file("work", "RUN.BAT", {"ECHO OFF", "SYSDV3 INFILE1=BIG.DAT     ."});
    e2e::Result run = j.run_file("work", "RUN.BAT", "\n", {"DOS_PROCEDURES=" + folder});
    if (c.said.empty()) {
      EXPECT_EQ(run.status, 0) << c.name << run.err;
      EXPECT_TRUE(j.s.exists("RAN")) << c.name;
      continue;
    }
    EXPECT_EQ(run.status, 1) << c.name;
    std::string said = "run-command-file: " + c.said;
    said.replace(said.find('@'), 1, folder);
    EXPECT_TRUE(contains(run.err, said)) << c.name << ": " << run.err;
    EXPECT_TRUE(contains(run.err, " in RUN.BAT, line 2")) << run.err;
    EXPECT_FALSE(j.s.exists("RAN")) << c.name << ": the planted procedure ran";
    EXPECT_FALSE(j.s.exists("A/FILSEC1.DAT")) << c.name << ": the built-in procedure ran";
  }
}

// Two of the operator's procedures whose names differ only in case: the one
// written as the command file writes it runs; without it, none is guessed.
TEST(JourneyFaults, TheOperatorsOwnProcedureIsNeverGuessedBetweenTwoCaseVariants) {
  Journey j;
  j.s.make_dir("own");
  for (const char* name : {"sysdv3", "SysDv3"}) {
    j.s.write(std::string("own/") + name,
              "#!/bin/sh\nprintf %s " + std::string(name) + " > " + e2e::shell_quote(j.s.path("ran")) + "\n");
    chmod(j.s.path(std::string("own/") + name).c_str(), 0755);
  }
  j.command_file("work", "DIV2.DAT", {"SYSDV3 INFILE1=BIG.DAT     ."});
  e2e::Result refused = j.run_file("work", "DIV2", "", {"DOS_PROCEDURES=" + j.s.path("own")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(contains(refused.err, "more than one procedure named \"SYSDV3\": SysDv3 sysdv3 in DIV2.DAT, line 1"))
      << refused.err;
  EXPECT_FALSE(j.s.exists("ran"));

  j.s.write("own/SYSDV3", "#!/bin/sh\nprintf %s SYSDV3 > " + e2e::shell_quote(j.s.path("ran")) + "\n");
  chmod(j.s.path("own/SYSDV3").c_str(), 0755);
  e2e::Result exact = j.run_file("work", "DIV2", "", {"DOS_PROCEDURES=" + j.s.path("own")});
  EXPECT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(j.s.read("ran"), "SYSDV3");
}

// The batch programs take their command line in capitals. A name entered in
// lower case is, for the procedures too, the file the batch program opens:
// where big.DAT and BIG.DAT both exist, BIG.DAT is checked, joined onto,
// and cut back on a failure, and big.DAT is never touched.
TEST(JourneyFaults, ANameInLowerCaseIsTheFileTheBatchProgramsOpen) {
  Journey j;
  const std::string original = e2e::pattern(kSection + 512, 3);
  j.s.write("work/big.dat", "not this one");
  j.s.write("work/BIG.DAT", original);
  j.command_file("work", "DIV2.DAT", {"ECHO OFF", "SYSDV3 INFILE1=big.dat     ."});
  e2e::Result divide = j.run_file("work", "DIV2", "\n\n");
  ASSERT_EQ(divide.status, 0) << divide.out << divide.err;
  EXPECT_TRUE(j.s.read("A/FILSEC1.DAT") == original.substr(0, kSection));
  // The listing of drive type 3 lists that same file.
  j.command_file("work", "DIV3.DAT", {"DIR3 big.dat"});
  ASSERT_EQ(j.run_file("work", "DIV3", "").status, 0);
  EXPECT_TRUE(contains(j.s.read("work/DIRIN.DAT"), "BIG      DAT  1107456")) << j.s.read("work/DIRIN.DAT");

  j.s.write("join/big.DAT", "");
  j.s.write("join/BIG.DAT", "");
  e2e::Result join = j.join(1, "big     ");
  ASSERT_EQ(join.status, 0) << join.out << join.err;
  EXPECT_TRUE(j.s.read("join/BIG.DAT") == original.substr(0, kSection));
  EXPECT_EQ(j.s.read("join/big.DAT"), "");
}

// The runner and the jobs ignore SIGPIPE for themselves; an operator's own
// procedure starts with it as usual, so that a pipe in it ends quietly.
TEST(JourneyFaults, TheOperatorsOwnProcedureStartsWithTheUsualSignals) {
  Journey j;
  j.s.make_dir("own");
  j.s.write("own/sysdv3",
            "#!/bin/sh\n(yes | head -n 1 >/dev/null) 2> " + e2e::shell_quote(j.s.path("pipe-errors")) + "\n");
  chmod(j.s.path("own/sysdv3").c_str(), 0755);
  j.command_file("work", "DIV2.DAT", {"SYSDV3 INFILE1=BIG.DAT     ."});
  e2e::Result run = j.run_file("work", "DIV2", "", {"DOS_PROCEDURES=" + j.s.path("own")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(j.s.read("pipe-errors"), "") << "yes was not ended by SIGPIPE";
}

// ---- The same journey in a real terminal at 80 by 25.

// The shell command of a tmux session that runs a job in a folder of the
// journey and then says how it ended.
std::string job_in_terminal(const Journey& j, const std::string& job, const std::string& dir) {
  // The shell outlives a Ctrl-C (a trap of its own, which the job does not
  // inherit), to write down how the job ended.
  return "trap 'echo trapped' INT; cd " + e2e::shell_quote(j.s.path(dir)) +
         " && DOS_DRIVE_A=" + e2e::shell_quote(j.a()) + " " + e2e::shell_quote(e2e::bin_dir() + "/" + job) +
         "; echo \"job ended: $?\"; sleep 60";
}

// The divide request for BIG.DAT and drive type 1, typed as an operator does.
void type_divide_request(const e2e::TmuxSession& divide) {
  divide.type("BIG.DAT");
  divide.key("Tab");
  divide.type("C:\\DATA");
  divide.key("Tab");
  divide.type("1");
  divide.key("Enter");
}

// A whole section joined: each entry left with field exit, then Enter.
void type_combine_request(const e2e::TmuxSession& combine, int n) {
  for (const std::string& entry : {"FILSEC" + std::to_string(n), std::string("DAT"), std::string("512"),
                                   std::string("999999999"), std::string("BIG"), std::string("DAT")}) {
    combine.type(entry);
    combine.key("C-e");
  }
  combine.key("Enter");
}

TEST(JourneyTerminal, DividesOntoFourDiskettesAndJoinsBackInTmux) {
  if (!e2e::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  Journey j;
  const std::string original = e2e::pattern(3 * kSection + kSection / 2 + 77, 4);
  j.s.write("work/BIG.DAT", original);
  {
    e2e::TmuxSession divide("journey-divide", job_in_terminal(j, "divide-job", "work"));
    ASSERT_TRUE(divide.wait_for("DIVIDE A FILE INTO DISKETTE SECTIONS")) << divide.screen();
    type_divide_request(divide);
    for (int n = 1; n <= 4; ++n) {
      ASSERT_TRUE(divide.wait_for("Insert diskette " + std::to_string(n) + " of 4 in drive A: and press Enter"))
          << divide.screen();
      if (n > 1) j.take_out(n - 1);
      divide.key("Enter");
    }
    ASSERT_TRUE(divide.wait_for("job ended: 0")) << divide.screen();
    // The progress line was redrawn in place and is gone: each section's
    // line stands alone.
    EXPECT_TRUE(contains(divide.screen(), "\nFILSEC4.DAT written to A: and verified, 553984 bytes\n"))
        << divide.screen();
    EXPECT_FALSE(contains(divide.screen(), "%)")) << divide.screen();
    j.take_out(4);
  }
  for (int n = 1; n <= 4; ++n) {
    j.put_in(n);
    e2e::TmuxSession combine("journey-combine", job_in_terminal(j, "combine-job", "join"));
    ASSERT_TRUE(combine.wait_for("JOIN A DISKETTE SECTION ONTO A FILE")) << combine.screen();
    type_combine_request(combine, n);
    ASSERT_TRUE(combine.wait_for("Insert the diskette holding FILSEC" + std::to_string(n) + ".DAT"))
        << combine.screen();
    combine.key("Enter");
    ASSERT_TRUE(combine.wait_for("job ended: 0")) << combine.screen();
    if (n == 4) {
      EXPECT_TRUE(contains(combine.screen(), "BIG.DAT rebuilt: 3874381 bytes, checksum matches")) << combine.screen();
    }
  }
  EXPECT_TRUE(j.s.read("join/BIG.DAT") == original);
}

// Ctrl-C at a prompt reaches the job, the runner and the procedure alike.
// It stops the job as S does: what is on its diskettes stays, the padded
// copy goes, the operator reads what was left undone, and the shell gets
// its prompt back only once the job has said so; the job then dies of the
// signal (status 130 in the shell), so that a loop around it stops too.
TEST(JourneyTerminal, CtrlCAtAPromptStopsTheJobAndSaysWhatIsDone) {
  if (!e2e::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  Journey j;
  const std::string original = e2e::pattern(kSection + 700, 6);
  j.s.write("work/BIG.DAT", original);
  {
    e2e::TmuxSession divide("journey-interrupt", job_in_terminal(j, "divide-job", "work"), e2e::Window::k80x24);
    ASSERT_TRUE(divide.wait_for("DIVIDE A FILE INTO DISKETTE SECTIONS")) << divide.screen();
    type_divide_request(divide);
    ASSERT_TRUE(divide.wait_for("Insert diskette 1 of 2 in drive A: and press Enter")) << divide.screen();
    divide.key("Enter");
    ASSERT_TRUE(divide.wait_for("Insert diskette 2 of 2 in drive A: and press Enter")) << divide.screen();
    divide.key("C-c");
    ASSERT_TRUE(divide.wait_for("job ended: 130")) << divide.screen();
    std::string history = divide.history();
    size_t stopped = history.find("divide-job: stopped: FILSEC1.DAT is on its diskette; FILSEC2.DAT is not written");
    EXPECT_NE(stopped, std::string::npos) << history;
    EXPECT_LT(stopped, history.find("job ended: 130")) << history;
    EXPECT_FALSE(j.s.exists("work/SPLITPAD.DAT")) << "the padded copy is removed";
    EXPECT_TRUE(j.s.read("A/FILSEC1.DAT") == original.substr(0, kSection)) << "the written diskette stays";
  }
  {
    j.s.write("join/BIG.DAT", "held before");
    e2e::TmuxSession combine("journey-interrupt", job_in_terminal(j, "combine-job", "join"), e2e::Window::k80x24);
    ASSERT_TRUE(combine.wait_for("JOIN A DISKETTE SECTION ONTO A FILE")) << combine.screen();
    type_combine_request(combine, 1);
    ASSERT_TRUE(combine.wait_for("Insert the diskette holding FILSEC1.DAT")) << combine.screen();
    combine.key("C-c");
    ASSERT_TRUE(combine.wait_for("job ended: 130")) << combine.screen();
    EXPECT_TRUE(contains(combine.history(), "combine-job: stopped: nothing was joined")) << combine.history();
    EXPECT_EQ(j.s.read("join/BIG.DAT"), "held before");
  }
}

}  // namespace
