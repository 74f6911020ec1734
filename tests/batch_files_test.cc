// The command line and the binding of files to DOS paths, seen from the
// batch programs: assignments, drives, case, devices.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"

namespace {

using e2e::Scratch;

TEST(BatchCommandLineTest, ErrorsAreReportedOnStandardOutputBeforeAnyFileIsOpened) {
  const std::pair<std::vector<std::string>, const char*> kCases[] = {
      {{"INFILE1="}, "syntax error in command line"},
      {{"BIG"}, "syntax error in command line"},
      {{"INFILE1=A", "/X"}, "syntax error in command line"},
      {std::vector<std::string>(129, "A=B"), "too long command line"},
  };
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
  e2e::Result result = e2e::run("section-split", {"INFILE1=A:\\DATA\\BIG.DAT", "FILSEC2=A:\\DATA\\SEC2"}, s.dir(),
                                "", {"DOS_DRIVE_A=" + s.path("floppy")});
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
