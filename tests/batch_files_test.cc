// The command line and the binding of files to DOS paths, seen from the
// batch programs: assignments, drives, case, devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"

namespace {

using e2e::Scratch;

TEST(BatchCommandLineTest, ErrorsAreReportedOnStandardOutputBeforeAnyFileIsOpened) {
  // clang-format off
  const std::pair<std::vector<std::string>, const char*> kCases[] = {
      {{"INFILE1="}, "syntax error in command line"},
      {{"BIG"}, "syntax error in command line"},
      {{"INFILE1=A", "/X"}, "syntax error in command line"},
      {std::vector<std::string>(129, "A=B"), "too long command line"},
  };
  // clang-format on
  for (const auto& [args, message] : kCases) {
    for (const char* program : {"section-split", "section-join", "listing-scan"}) {
      Scratch s;
      e2e::Result result = e2e::run(program, args, s.dir());
      EXPECT_EQ(result.status, 4) << program << " " << message;
      EXPECT_EQ(result.out, std::string("\r\n? ") + message) << program;
      EXPECT_EQ(result.err, "") << program;
      EXPECT_TRUE(std::filesystem::is_empty(s.dir())) << program << " created a file";
    }
  }
}

TEST(BatchCommandLineTest, LowerCaseAndBlanksAndTheFirstAssignmentCount) {
  Scratch s;
  std::string input = e2e::pattern(512 * 3);
  s.write("X.DAT", input);
  s.write("OTHER.DAT", "not this one");
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  e2e::Result result = e2e::run("section-join", {"infile1=x.dat", "INFILE2=y", "INFILE1=OTHER.DAT"}, s.dir());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(s.read("Y.DAT") == input);
}

TEST(BatchCommandLineTest, UnassignedFilesAreTheirNameWithDatInTheCurrentDirectory) {
  Scratch s;
  std::string input = e2e::pattern(512 * 2);
  s.write("INFILE1.DAT", input);
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  e2e::Result result = e2e::run("section-join", {}, s.dir());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(s.read("INFILE2.DAT") == input);
}

TEST(BatchDrivesTest, DriveLettersStandForTheirHostDirectories) {
  Scratch s;
  s.make_dir("floppy/Data");
  std::string input = e2e::pattern(512 * 2);
  s.write("floppy/Data/big.dat", input);
  s.write("DVPARM.DAT", "");
  e2e::Result result = e2e::run("section-split", {"INFILE1=A:\\DATA\\BIG.DAT", "FILSEC2=A:\\DATA\\SEC2"}, s.dir(), "",
                                {"DOS_DRIVE_A=" + s.path("floppy")});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(s.read("FILSEC1.DAT") == input);
  EXPECT_TRUE(s.exists("floppy/Data/SEC2.DAT"));
}

// A drive without a directory is invalid; the second try of an input open
// finds the name alone in the current directory.
TEST(BatchDrivesTest, UnknownDriveFallsBackToTheCurrentDirectoryForInputOnly) {
  Scratch s;
  std::string input = e2e::pattern(512);
  s.write("BIG.DAT", input);
  s.write("DVPARM.DAT", "");
  e2e::Result result = e2e::run("section-split", {"INFILE1=B:\\DATA\\BIG.DAT"}, s.dir());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(s.read("FILSEC1.DAT") == input);

  result = e2e::run("section-split", {"INFILE1=BIG", "FILSEC1=B:\\SEC1"}, s.dir(), "2");
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("HALT EXIT #: 32    FILE NAME: FILSEC1"), std::string::npos) << result.err;

  // Extension never appends to a file of the same name elsewhere.
  s.write("REBUILT.DAT", "unrelated");
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  result = e2e::run("section-join", {"INFILE1=BIG", "INFILE2=B:\\REBUILT"}, s.dir(), "3");
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("HALT EXIT #: 32    FILE NAME: INFILE2"), std::string::npos) << result.err;
  EXPECT_EQ(s.read("REBUILT.DAT"), "unrelated");
}

// The exact name missing, and two names that match it without regard to
// case: nothing is guessed. An input is not found (halt 31), an output is
// not created beside them (halt 32); either way the reason names both, and
// neither file is touched. A single match is the file.
struct CaseVariants {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* halt;    // "" when the run goes through
  const char* folder;  // "": two files Twin.dat and twin.dat; else two folders Data and data
};

class BatchNamesTest : public ::testing::TestWithParam<CaseVariants> {};

TEST_P(BatchNamesTest, TwoNamesThatDifferInCaseOnlyAreNeverGuessedBetween) {
  const CaseVariants& c = GetParam();
  Scratch s;
  const std::string input = e2e::pattern(512 * 2), other = e2e::pattern(512 * 3, 2);
  s.write("BIG.DAT", input);
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  std::vector<std::string> variants;
  if (std::string(c.folder).empty()) {
    variants = {"Twin.dat", "twin.dat"};
  } else {
    s.make_dir("Data");
    s.make_dir("data");
    variants = {"Data/twin.dat", "data/twin.dat"};
  }
  for (const std::string& variant : variants) s.write(variant, other);
  e2e::Result result = e2e::run(c.program, c.args, s.dir(), "3");
  EXPECT_EQ(result.status, 4) << c.name;
  EXPECT_NE(result.err.find(c.halt), std::string::npos) << c.name << ": " << result.err;
  const bool folders = !std::string(c.folder).empty();
  const std::string matches =
      folders ? "there is no DATA, and several names match it without regard to case: " + s.path("Data") + ", " +
                    s.path("data")
              : "there is no TWIN.DAT, and several names match it without regard to case: " + s.path("Twin.dat") +
                    ", " + s.path("twin.dat");
  EXPECT_NE(result.err.find(matches), std::string::npos) << c.name << ": " << result.err;
  for (const std::string& variant : variants)
    EXPECT_TRUE(s.read(variant) == other) << c.name << ": " << variant << " changed";
  EXPECT_FALSE(s.exists("TWIN.DAT")) << c.name;
  EXPECT_FALSE(s.exists("DATA")) << c.name;
}

void PrintTo(const CaseVariants& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, BatchNamesTest,
    ::testing::Values(
        CaseVariants{"input_file", "section-split", {"INFILE1=TWIN"}, "HALT EXIT #: 31    FILE NAME: INFILE1", ""},
        CaseVariants{"input_folder", "section-split", {"INFILE1=DATA\\TWIN"}, "HALT EXIT #: 31    FILE NAME: INFILE1", "data"},
        CaseVariants{"output_file", "section-split", {"INFILE1=BIG", "FILSEC2=TWIN"}, "HALT EXIT #: 32    FILE NAME: FILSEC2", ""},
        CaseVariants{"output_folder", "section-split", {"INFILE1=BIG", "FILSEC2=DATA\\NEW"}, "HALT EXIT #: 32    FILE NAME: FILSEC2", "data"},
        CaseVariants{"extension_file", "section-join", {"INFILE1=BIG", "INFILE2=TWIN"}, "HALT EXIT #: 32    FILE NAME: INFILE2", ""},
        CaseVariants{"parameters_file", "section-join", {"INFILE1=BIG", "DVPARM=TWIN", "INFILE2=OUT"}, "HALT EXIT #: 31    FILE NAME: DVPARM", ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(BatchNamesTest, OneMatchIsTheFileAndNoMatchIsCreatedAsGiven) {
  Scratch s;
  const std::string input = e2e::pattern(512 * 2);
  s.make_dir("Data");
  s.write("Data/big.dat", input);
  s.write("DVPARM.DAT", "");
  e2e::Result result = e2e::run("section-split", {"INFILE1=DATA\\BIG", "FILSEC2=DATA\\NEW"}, s.dir());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(s.read("FILSEC1.DAT") == input);
  EXPECT_TRUE(s.exists("Data/NEW.DAT"));
}

// ---- One writer per file.

// Run A appends to OUT.DAT while its input, a FIFO, still comes; run B on
// the same OUT.DAT halts at its open with the sharing violation before it
// has written anything, and A's file ends up as A alone wrote it.
TEST(BatchWritersTest, ASecondRunOnTheSameFileHaltsBeforeItWrites) {
  Scratch s;
  const std::string before = e2e::pattern(1000, 3), fed = e2e::pattern(200 * 512, 4);
  s.write("OUT.DAT", before);
  s.write("BIG.DAT", e2e::pattern(10 * 512, 5));
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  ASSERT_EQ(mkfifo(s.path("FEED.DAT").c_str(), 0644), 0);
  e2e::Result first;
  std::thread run_a([&] { first = e2e::run("section-join", {"INFILE1=FEED", "INFILE2=OUT"}, s.dir(), "", {}, 30); });
  const int feed = open(s.path("FEED.DAT").c_str(), O_WRONLY);  // waits for A to open its input
  ASSERT_GE(feed, 0);
  ASSERT_EQ(write(feed, fed.data(), fed.size()), static_cast<ssize_t>(fed.size()));
  // A's first block is out: it holds OUT.DAT.
  for (int i = 0; i < 3000 && s.read("OUT.DAT").size() <= before.size(); ++i) usleep(1000);
  e2e::Result second = e2e::run("section-join", {"INFILE1=BIG", "INFILE2=OUT"}, s.dir(), "3");
  close(feed);
  run_a.join();
  EXPECT_EQ(second.status, 4);
  EXPECT_NE(
      second.err.find("INFILE2 is " + s.path("OUT.DAT") + ": it cannot be created: another program has it in use"),
      std::string::npos)
      << second.err;
  EXPECT_NE(second.err.find("HALT EXIT #: 42    FILE NAME: INFILE2"), std::string::npos) << second.err;
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(s.read("OUT.DAT") == before + fed);
}

// An output that is an input of the same run, by whatever name leads to it,
// halts 42 before anything is emptied or written.
TEST(BatchWritersTest, AnOutputThatIsAnInputIsRefused) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* output;
    const char* input;  // the host file it is
  };
  // clang-format off
  const Case kCases[] = {
      {"section-split", {"INFILE1=BIG", "FILSEC1=BIG"}, "FILSEC1", "BIG.DAT"},
      {"section-split", {"INFILE1=BIG", "FILSEC3=LINK"}, "FILSEC3", "BIG.DAT"},     // a symlink to BIG.DAT
      {"section-join", {"INFILE1=HARD", "INFILE2=big.dat"}, "INFILE2", "HARD.DAT"},  // a hard link, another case
      {"listing-scan", {"DVPARM=BIG", "INFILE2=HARD"}, "INFILE2", "BIG.DAT"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    Scratch s;
    const std::string big = e2e::pattern(40 * 512, 6), listing = e2e::listing(25307);
    s.write("BIG.DAT", big);
    s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
    s.write("DIRIN.DAT", listing);
    ASSERT_EQ(symlink("BIG.DAT", s.path("LINK.DAT").c_str()), 0);
    ASSERT_EQ(link(s.path("BIG.DAT").c_str(), s.path("HARD.DAT").c_str()), 0);
    e2e::Result result = e2e::run(c.program, c.args, s.dir(), "3");
    EXPECT_EQ(result.status, 4) << c.program << " " << c.output;
    EXPECT_NE(result.err.find("it is the same file as " + s.path(c.input) + ", which this run reads"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(std::string("HALT EXIT #: 42    FILE NAME: ") + c.output), std::string::npos)
        << result.err;
    EXPECT_TRUE(s.read("BIG.DAT") == big) << c.program << " " << c.output;
  }
}

TEST(BatchDevicesTest, ConsoleNullAndPrinter) {
  Scratch s;
  std::string input = e2e::pattern(512 * 2);
  s.write("BIG.DAT", input);
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  // CON as an output file: the records go to standard output.
  e2e::Result result = e2e::run("section-join", {"INFILE1=BIG", "INFILE2=CON"}, s.dir());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out == "\r\n" + input);
  // NUL as DVPARM: no record 1, nothing copied.
  result = e2e::run("section-join", {"INFILE1=BIG", "DVPARM=NUL", "INFILE2=OUT"}, s.dir());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(s.read("OUT.DAT"), "");
  // A printer as an input file.
  result = e2e::run("section-join", {"INFILE1=LPT1"}, s.dir(), "3");
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("HALT EXIT #: 36    FILE NAME: INFILE1"), std::string::npos) << result.err;
}

}  // namespace
