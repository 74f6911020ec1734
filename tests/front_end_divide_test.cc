// divide-prompt end to end, in line mode: keys on standard input, the
// screens on standard error, and every byte of DVPARM, DIV2 and DIV3.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace {

// Drives divide-prompt through whole screens of scripted keys and checks the files it leaves
// behind byte by byte. The expected command lines are built by a helper that lays them out by
// drive type, and a separate test spells the common ones out as literals so that the helper itself
// is checked. Other tests cover leaving early, messages, redisplay, file assignments and the
// search for the format file. Each run has its own scratch directory, so results do not carry
// over.
const std::string kFieldExit = "\x05";
const std::string kEnter = "\r";
const std::string kEokbd = "\x04";

std::vector<std::string> path_with_programs() { return {"PATH=" + e2e::bin_dir() + ":/usr/bin:/bin"}; }

// Also cuts: text longer than the length loses its end, so callers pass values that fit their
// field. pad("BIG.DAT", 12) adds five blanks.
std::string pad(const std::string& text, size_t length) {
  std::string padded = text;
  padded.resize(length, ' ');
  return padded;
}

// One screen filled in: each entry typed and left with field exit, which
// blanks what the screen showed after it; then enter.
std::string screen_keys(const std::string& name, const std::string& path, const std::string& drive,
                        const std::string& option) {
  return name + kFieldExit + path + kFieldExit + drive + kFieldExit + option + kFieldExit + kEnter;
}

// A test may hold several of these side by side, each with its own directory, and so compare drive
// types without one run overwriting the files of another.
struct Divide {
  e2e::Scratch dir;
  e2e::Result result;
  void run(const std::string& keys, const std::vector<std::string>& args = {}) {
    result = e2e::run("divide-prompt", args, dir.dir(), keys, path_with_programs());
  }
};

struct AcceptedCase {
  const char* name;
  std::string file_name, path, drive;
  // Left empty in the table and filled in by with_lines from the drive type; what it does not set
  // stays empty and is expected as an empty file.
  std::string div2, div3;
};

// The expected command files, position by position.
AcceptedCase with_lines(AcceptedCase c) {
  // The widths are those of the screen entries, and the lines are made from the padded values, so
  // blanks inside a line count.
  const std::string name12 = pad(c.file_name, 12), path25 = pad(c.path, 25);
  // Drops the blanks at the end of a line before adding its carriage return. For a line of blanks
  // alone find_last_not_of gives npos, npos + 1 is 0, and just the carriage return is left.
  auto trimmed = [](std::string line) { return line.substr(0, line.find_last_not_of(' ') + 1) + "\r"; };
  // The period stands after all 12 positions of the name, so the blanks before it survive the
  // trimming: BIG.DAT is followed by five blanks and then the period.
  if (c.drive == "1") c.div2 = "ECHO OFF\r" + trimmed("SYSDV3 INFILE1=" + name12 + ".");
  if (c.drive == "4") c.div2 = "ECHO OFF\r" + trimmed("SYSDV5 INFILE1=" + name12 + ".");
  if (c.drive == "2") {
    // True when a backslash has to be added. It looks at position 25 of the padded path, not at
    // the last character typed: C:\DATA has a blank there and gets its backslash after 18 blanks,
    // while a path of 25 characters ending in a backslash gets none.
    bool backslash = path25[24] != '\\';
    c.div2 = "ECHO OFF\r" + trimmed("SYSDV2 INFILE1=" + path25 + (backslash ? "\\" : "") + name12);
  }
  if (c.drive == "3") {
    // The name covers the first 12 positions of the path, and what the path has beyond them still
    // shows. For C:\DATA\ARCHIVE\2026 the line is DIR3 BIG.DAT, five blanks and IVE\2026; C:\DATA
    // is shorter than 12 and leaves no trace.
    std::string listing = name12 + path25.substr(12) + std::string(12, ' ');
    c.div3 = trimmed("DIR3 " + listing);
    // Unlike type 2, this line has no ECHO OFF before it and no backslash; five blanks separate
    // the 25 positions of the path from the name.
    c.div2 = trimmed("SYSDV2 INFILE1=" + path25 + "     " + name12);
  }
  return c;
}

class DivideAccepted : public testing::TestWithParam<AcceptedCase> {};

TEST_P(DivideAccepted, WritesTheParametersAndTheLinesOfTheDriveType) {
  const AcceptedCase c = with_lines(GetParam());
  Divide d;
  d.run(screen_keys(c.file_name, c.path, c.drive, "1"));
  EXPECT_EQ(d.result.status, 0) << d.result.err;
  // The record has 50 positions before its carriage return: name 12, path 25, drive type 1, 11
  // blanks and the option. The option 1 is always in position 50, whatever the drive type.
  EXPECT_EQ(d.dir.read("DVPARM.DAT"), pad(c.file_name, 12) + pad(c.path, 25) + c.drive + std::string(11, ' ') + "1\r");
  EXPECT_EQ(d.dir.read("DIV2.DAT"), c.div2);
  EXPECT_EQ(d.dir.read("DIV3.DAT"), c.div3);
  // No second screen after an accepted request.
  EXPECT_EQ(d.result.err.find("DIVIDE A FILE"), d.result.err.rfind("DIVIDE A FILE"));
}

// Files assigned to one device get their records in the order the program
// writes them: for drive type 3 the listing line of DIV3 comes before the
// SYSDV2 line of DIV2, after the parameters.
TEST(DivideOneDevice, RecordsArriveInTheOrderWritten) {
  Divide d;
  // With all three files on CON the records share standard output, which makes their order
  // visible; in separate files it could not be seen.
  d.run(screen_keys("BIG.DAT", "C:\\DATA", "3", "1"), {"DVPARM=CON", "DIV2=CON", "DIV3=CON"});
  EXPECT_EQ(d.result.status, 0) << d.result.err;
  const AcceptedCase lines = with_lines({"drive_3", "BIG.DAT", "C:\\DATA", "3", "", ""});
  // The leading carriage return and line feed belong to no record: the program puts them on
  // standard output even when no file is assigned there.
  EXPECT_EQ(d.result.out, "\r\n" + pad("BIG.DAT", 12) + pad("C:\\DATA", 25) + "3" + std::string(11, ' ') + "1\r" +
                              lines.div3 + lines.div2);
}

const std::string kPathFull = "C:\\DIVIDED\\SECTIONS\\FILES";        // 25 characters, no "\" at the end
const std::string kPathBackslash = "C:\\DIVIDED\\SECTIONS\\FILE\\";  // 25 characters ending in "\"

void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, DivideAccepted,
    testing::Values(
        AcceptedCase{"type1", "BIG.DAT", "C:\\DATA", "1", "", ""},
        AcceptedCase{"type1_name_of_12", "ABCDEFGH.DAT", "C:\\DATA", "1", "", ""},
        AcceptedCase{"type2_adds_backslash", "BIG.DAT", "C:\\DATA", "2", "", ""},
        AcceptedCase{"type2_full_path", "BIG.DAT", kPathFull, "2", "", ""},
        AcceptedCase{"type2_path_ends_in_backslash", "BIG.DAT", kPathBackslash, "2", "", ""},
        AcceptedCase{"type3_listing_first", "BIG.DAT", "C:\\DATA\\ARCHIVE\\2026", "3", "", ""},
        AcceptedCase{"type4", "big.dat", "c:\\data", "4", "", ""}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(DividePrompt, SpelledOutLinesOfTheCommonCases) {
  Divide type1;
  type1.run(screen_keys("BIG.DAT", "C:\\DATA", "1", "1"));
  // Written out by hand instead of through with_lines, so a mistake in that helper cannot hide the
  // same mistake in the program.
  EXPECT_EQ(type1.dir.read("DIV2.DAT"), "ECHO OFF\rSYSDV3 INFILE1=BIG.DAT     .\r");
  EXPECT_EQ(type1.dir.read("DVPARM.DAT").size(), 51u);

  Divide type2;
  type2.run(screen_keys("BIG.DAT", "C:\\DATA", "2", "1"));
  // The path field has 25 positions and C:\DATA takes 7, which leaves 18 blanks before the
  // backslash.
  EXPECT_EQ(type2.dir.read("DIV2.DAT"), "ECHO OFF\rSYSDV2 INFILE1=C:\\DATA" + std::string(18, ' ') + "\\BIG.DAT\r");

  Divide type3;
  type3.run(screen_keys("BIG.DAT", "C:\\DATA", "3", "1"));
  // The 23 blanks are the 18 left over in the path field and the 5 that separate it from the name.
  EXPECT_EQ(type3.dir.read("DIV2.DAT"), "SYSDV2 INFILE1=C:\\DATA" + std::string(23, ' ') + "BIG.DAT\r");
  EXPECT_EQ(type3.dir.read("DIV3.DAT"), "DIR3 BIG.DAT\r");
}

struct LeaveCase {
  const char* name;
  // Not limited to full screens: "\t\t\t99\r" passes the first three entries with Tabs and types
  // 99 over the 01 that the option shows at the start.
  std::string keys;
};

class DivideLeaves : public testing::TestWithParam<LeaveCase> {};

// Option 99, eokbd and the end of standard input all end the run with the
// end line alone and empty parameters.
TEST_P(DivideLeaves, WithTheEndLineAlone) {
  Divide d;
  d.run(GetParam().keys);
  EXPECT_EQ(d.result.status, 0) << d.result.err;
  EXPECT_EQ(d.dir.read("DIV2.DAT"), "CLS\r");
  EXPECT_EQ(d.dir.read("DVPARM.DAT"), "");
  EXPECT_EQ(d.dir.read("DIV3.DAT"), "");
}

void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, DivideLeaves,
    testing::Values(LeaveCase{"option_99", screen_keys("BIG.DAT", "C:\\DATA", "1", "99")},
                    LeaveCase{"option_99_overtyped", "\t\t\t99\r"},
                    LeaveCase{"eokbd_at_once", kEokbd},
                    LeaveCase{"eokbd_after_typing", "BIG.DAT\tC:\\DATA\t1" + kEokbd},
                    LeaveCase{"no_input_at_all", ""},
                    LeaveCase{"eokbd_after_an_error", screen_keys("", "", "", "1") + kEokbd},
                    LeaveCase{"eokbd_after_invalid_option", screen_keys("BIG.DAT", "C:\\DATA", "1", "7") + kEokbd}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });
// clang-format on

struct MessageCase {
  const char* name;
  std::string first_screen;
  // The option is tested before the other entries: the case option_7 leaves those blank and still
  // expects INVALID OPTION, not the message about the file name.
  const char* message;
};

class DivideMessages : public testing::TestWithParam<MessageCase> {};

// A screen in error comes back with its message; the operator then leaves
// with option 99 and nothing of the failed request reaches a file.
TEST_P(DivideMessages, ComeBackOnTheScreen) {
  const MessageCase& c = GetParam();
  Divide d;
  d.run(c.first_screen + screen_keys("", "", "", "99"));
  EXPECT_EQ(d.result.status, 0);
  EXPECT_NE(d.result.err.find(c.message), std::string::npos) << d.result.err;
  EXPECT_EQ(d.dir.read("DIV2.DAT"), "CLS\r");
  EXPECT_EQ(d.dir.read("DVPARM.DAT"), "");
}

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, DivideMessages,
    testing::Values(
        MessageCase{"everything_blank", screen_keys("", "", "", "1"), "FROM FILENAME CANNOT BE BLANK"},
        MessageCase{"path_blank", screen_keys("BIG.DAT", "", "1", "1"), "MUST ENTER PATH WHERE FILE IS LOCATED"},
        MessageCase{"drive_type_5", screen_keys("BIG.DAT", "C:\\DATA", "5", "1"), "INVALID FLOPPY DRIVE TYPE SELECTED"},
        MessageCase{"drive_type_0", screen_keys("BIG.DAT", "C:\\DATA", "0", "1"), "INVALID FLOPPY DRIVE TYPE SELECTED"},
        MessageCase{"drive_type_blank", screen_keys("BIG.DAT", "C:\\DATA", "", "1"), "INVALID FLOPPY DRIVE TYPE SELECTED"},
        MessageCase{"option_7", screen_keys("", "", "", "7"), "INVALID OPTION"},
        MessageCase{"option_blank", screen_keys("BIG.DAT", "C:\\DATA", "1", ""), "INVALID OPTION"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(DividePrompt, CorrectedEntriesAreAcceptedOnTheNextScreen) {
  Divide d;
  // The blank file name is the first entry in error, so the cursor starts at the top again and a
  // second full set of keys falls into the right entries. The drive type 9 is corrected in the
  // same pass.
  d.run(screen_keys("", "C:\\DATA", "9", "1") + screen_keys("BIG.DAT", "C:\\DATA", "1", "1"));
  EXPECT_EQ(d.result.status, 0);
  EXPECT_NE(d.result.err.find("FROM FILENAME CANNOT BE BLANK"), std::string::npos);
  EXPECT_EQ(d.dir.read("DVPARM.DAT"),
            "BIG.DAT     C:\\DATA" + std::string(18, ' ') + "1" + std::string(11, ' ') + "1\r");
}

TEST(DividePrompt, RedisplayShowsTheEntriesAsTakenIn) {
  Divide d;
  d.run(screen_keys("BIG.DAT", "C:\\DATA", "7", "1") + kEokbd);
  // The first screen shows option 01 and drive type 0; the second the entries.
  size_t second = d.result.err.find("INVALID FLOPPY DRIVE TYPE SELECTED");
  ASSERT_NE(second, std::string::npos) << d.result.err;
  // Keeps the first screen and the part of the second above its message. The first shows drive
  // type 0, so the 7 looked for below must come from the redisplay.
  std::string before = d.result.err.substr(0, second);
  EXPECT_NE(before.rfind("BIG.DAT"), std::string::npos);
  EXPECT_NE(before.rfind(":  7"), std::string::npos);
}

TEST(DividePrompt, FollowsItsCommandLineAssignments) {
  Divide d;
  // Three spellings are covered: a comma after the value is ignored, lower case is taken as upper
  // case, and a name without an extension gets .DAT, so div2=first writes FIRST.DAT.
  d.run(screen_keys("BIG.DAT", "C:\\DATA", "3", "1"), {"DVPARM=PARMS.TXT,", "div2=first", "DIV3=SECOND.BAT"});
  EXPECT_EQ(d.result.status, 0) << d.result.err;
  EXPECT_EQ(d.dir.read("PARMS.TXT").size(), 51u);
  // The six characters are the start of the SYSDV2 line, since drive type 3 puts no ECHO OFF
  // before it.
  EXPECT_EQ(d.dir.read("FIRST.DAT").substr(0, 6), "SYSDV2");
  EXPECT_EQ(d.dir.read("SECOND.BAT"), "DIR3 BIG.DAT\r");
  EXPECT_FALSE(d.dir.exists("DVPARM.DAT"));
}

TEST(DividePrompt, OutputFilesAreEmptiedAtStartUp) {
  Divide d;
  d.dir.write("DVPARM.DAT", "old parameters");
  // Option 99 writes nothing to DIV3, so the old lines can only disappear because the file is
  // emptied when the program starts. DIV2 would not show this, as it receives the end line.
  d.dir.write("DIV3.DAT", "old lines");
  d.run(screen_keys("", "", "", "99"));
  EXPECT_EQ(d.dir.read("DVPARM.DAT"), "");
  EXPECT_EQ(d.dir.read("DIV3.DAT"), "");
}

TEST(DividePrompt, WithoutItsFormatFileHalts37AndCreatesNothing) {
  e2e::Scratch dir;
  const std::string program = e2e::program_without_shipped_files("divide-prompt", dir);
  // The "2" answers the halt with a controlled abort, which ends with status 4 just as the abort
  // answered by "3" does.
  e2e::Result result = e2e::run(program, {}, dir.dir(), "2", {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("SYSDIV2: its format file SYSDIV2.FMT is not in the current directory, in a "
                            "directory of PATH or among the shipped format files\n"
                            "          HALT EXIT #: 37    FILE NAME: SYSDIV2"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(dir.exists("DVPARM.DAT"));
}

// Neither the current directory nor PATH has the format file: the copy
// shipped in the build tree's share folder is found from the program's own
// location, as an installed program finds its own.
TEST(DividePrompt, FindsItsShippedFormatFileLast) {
  e2e::Scratch dir;
  // Calls e2e::run directly because Divide::run would put the folder of the built programs on
  // PATH, and the format file would be found there first.
  e2e::Result result = e2e::run("divide-prompt", {}, dir.dir(), screen_keys("", "", "", "99"), {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dir.read("DIV2.DAT"), "CLS\r");
}

TEST(DividePrompt, FormatFileOfTheCurrentDirectoryComesFirst) {
  Divide d;
  // The length x makes this file unusable on purpose. PATH still leads to a good copy, so a halt
  // that names ./SYSDIV2.FMT proves that the current directory is searched first.
  d.dir.write("SYSDIV2.FMT", "format COPY\n  input 1 1 x\nend\n");
  d.run("3");
  EXPECT_EQ(d.result.status, 4);
  EXPECT_NE(d.result.err.find("SYSDIV2: its format file ./SYSDIV2.FMT cannot be used: line 2: length must be a "
                              "number, not \"x\"\n          HALT EXIT #: 38"),
            std::string::npos)
      << d.result.err;
}

TEST(DividePrompt, FirstScreenShowsOption01AndNoMessage) {
  Divide d;
  // Ending at once leaves only the first screen on standard error, so the checks below cannot pick
  // up text from a redisplay.
  d.run(kEokbd);
  EXPECT_NE(d.result.err.find("Option . . . . . . . . . . . :  01"), std::string::npos) << d.result.err;
  EXPECT_EQ(d.result.err.find("CANNOT"), std::string::npos);
  EXPECT_EQ(d.result.err.find("INVALID"), std::string::npos);
}

}  // namespace
