// combine-prompt end to end, in line mode: keys on standard input, the
// screens on standard error, and every byte of DVPARM and CMB2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace {

// Runs combine-prompt in a fresh scratch directory with scripted keys, then compares its exit
// status, its screens and its output files with literal expectations. A set of eight valid entries
// is the starting point; most cases change one or two of them, turn the set into key strokes and
// hand the keys over as standard input. Accepted requests must leave a parameter record and a
// command line, while refused or abandoned ones must leave the parameters empty. The key strings
// are plain control characters, so the same program can be driven without a terminal.
const std::string kFieldExit = "\x05";
const std::string kEnter = "\r";
const std::string kEokbd = "\x04";

// The folder of the built programs comes first because the format file is looked up along PATH
// too; the halt 37 test below leaves this folder out on purpose.
std::vector<std::string> path_with_programs() { return {"PATH=" + e2e::bin_dir() + ":/usr/bin:/bin"}; }

struct Entries {
  std::string from_name, from_extension, lower, upper, to_name, to_extension, third, option;
};

// One screen filled in, in screen order, each entry left with field exit.
std::string screen_keys(const Entries& e) {
  std::string keys;
  for (const std::string* entry :
       {&e.from_name, &e.from_extension, &e.lower, &e.upper, &e.to_name, &e.to_extension, &e.third, &e.option})
    keys += *entry + kFieldExit;
  // Field exit on the option only moves the cursor on, so the screen is not sent until this enter.
  return keys + kEnter;
}

// These entries pass all the tests of the screen, so when a case built from them is refused, the
// cause is the entry it changed.
const Entries kGood{"FILSEC1", "DAT", "512", "1106944", "BIG", "DAT", "0", "1"};

// The entries are taken by value, so kGood stays as it is and calls can be nested:
// with(with(kGood, &Entries::lower, "999"), &Entries::upper, "512") changes two entries of one
// copy. The pointer to member picks the entry to replace.
Entries with(Entries e, std::string Entries::*entry, const std::string& value) {
  e.*entry = value;
  return e;
}

// Counts the screens by their title line, which is printed again at each redisplay. The search
// resumes one character after the last hit, so the loop moves forward and ends at npos.
size_t screens_shown(const std::string& err) {
  size_t n = 0;
  for (size_t at = err.find("JOIN A DISKETTE SECTION ONTO A FILE"); at != std::string::npos;
       at = err.find("JOIN A DISKETTE SECTION ONTO A FILE", at + 1))
    ++n;
  return n;
}

// A plain struct rather than a test fixture, so a test can make a new one for each pass of a loop
// and start with an empty directory.
struct Combine {
  e2e::Scratch dir;
  e2e::Result result;
  void run(const std::string& keys, const std::vector<std::string>& args = {}) {
    result = e2e::run("combine-prompt", args, dir.dir(), keys, path_with_programs());
  }
};

TEST(CombinePrompt, AcceptedRequestWritesParametersAndTheCombineLine) {
  Combine c;
  c.run(screen_keys(kGood));
  EXPECT_EQ(c.result.status, 0) << c.result.err;
  // The record is 50 positions and a carriage return: name 8, extension 3, the bounds 9 digits
  // each, name 8, extension 3, the third number 9 digits and the option 1. Names are padded with
  // blanks on the right, numbers with zeros on the left, so 512 becomes 000000512.
  EXPECT_EQ(c.dir.read("DVPARM.DAT"), "FILSEC1 DAT000000512001106944BIG     DAT0000000001\r");
  EXPECT_EQ(c.dir.read("CMB2.DAT"), "ECHO OFF\rSYSCB2 INFILE1=FILSEC1 .DAT,INFILE2=BIG     .DAT\r");
  // The first and the last title are at the same place as long as no second screen follows.
  EXPECT_EQ(c.result.err.find("JOIN A DISKETTE"), c.result.err.rfind("JOIN A DISKETTE")) << "one screen only";
}

struct AcceptedCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique within its table.
  const char* name;
  Entries entries;
  std::string dvparm;
  std::string cmb2_line;
};

class CombineAccepted : public testing::TestWithParam<AcceptedCase> {};

TEST_P(CombineAccepted, AsEntered) {
  const AcceptedCase& a = GetParam();
  Combine c;
  c.run(screen_keys(a.entries));
  EXPECT_EQ(c.result.status, 0) << c.result.err;
  EXPECT_EQ(c.dir.read("DVPARM.DAT"), a.dvparm);
  // Records end in a carriage return without a line feed, so a comparison with "\n" would fail.
  EXPECT_EQ(c.dir.read("CMB2.DAT"), "ECHO OFF\r" + a.cmb2_line + "\r");
}

// Has to stay in the namespace of AcceptedCase, where googletest finds it by argument-dependent
// lookup; reports then show the case name instead of the raw bytes of the parameter.
void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CombineAccepted,
    testing::Values(
        AcceptedCase{"lower_above_upper", with(with(kGood, &Entries::lower, "999"), &Entries::upper, "512"),
                     "FILSEC1 DAT000000999000000512BIG     DAT0000000001\r",
                     "SYSCB2 INFILE1=FILSEC1 .DAT,INFILE2=BIG     .DAT"},
        AcceptedCase{"bounds_with_commas", with(kGood, &Entries::upper, "1,106,944"),
                     "FILSEC1 DAT000000512001106944BIG     DAT0000000001\r",
                     "SYSCB2 INFILE1=FILSEC1 .DAT,INFILE2=BIG     .DAT"},
        AcceptedCase{"third_number_stored", with(kGood, &Entries::third, "123456789"),
                     "FILSEC1 DAT000000512001106944BIG     DAT1234567891\r",
                     "SYSCB2 INFILE1=FILSEC1 .DAT,INFILE2=BIG     .DAT"},
        AcceptedCase{"full_names", with(with(kGood, &Entries::from_name, "ABCDEFGH"), &Entries::to_name, "REBUILDS"),
                     "ABCDEFGHDAT000000512001106944REBUILDSDAT0000000001\r",
                     "SYSCB2 INFILE1=ABCDEFGH.DAT,INFILE2=REBUILDS.DAT"},
        AcceptedCase{"short_extension", with(kGood, &Entries::to_extension, "X"),
                     "FILSEC1 DAT000000512001106944BIG     X  0000000001\r",
                     "SYSCB2 INFILE1=FILSEC1 .DAT,INFILE2=BIG     .X"}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return std::string(info.param.name); });
// clang-format on

struct MessageCase {
  const char* name;
  Entries entries;
  const char* message;
  // Must match the entry whose message is expected, since the number of Tabs is worked out from
  // it. No case has 7, because a third number of 0 is accepted.
  int field_in_error;  // 1 from-file name .. 8 option, in screen order
};

class CombineMessages : public testing::TestWithParam<MessageCase> {};

// The message of the first entry in error on the screen, with the cursor in
// that entry: from there, as many Tabs as fields follow reach the option, and
// the operator leaves with 99 at the second screen; no parameters are written.
TEST_P(CombineMessages, ComeBackOnTheScreen) {
  const MessageCase& m = GetParam();
  Combine c;
  // For upper_blank the field is 4, so 8 - 4 = 4 Tabs pass through 5, 6 and 7 to the option; for
  // option_3 it is 8 and no Tab is sent. A wrong count would put 99 into another entry.
  c.run(screen_keys(m.entries) + std::string(8 - m.field_in_error, '\t') + "99" + kFieldExit + kEnter);
  EXPECT_EQ(c.result.status, 0);
  EXPECT_NE(c.result.err.find(m.message), std::string::npos) << c.result.err;
  EXPECT_EQ(screens_shown(c.result.err), 2u) << c.result.err;
  EXPECT_EQ(c.dir.read("CMB2.DAT"), "CLS\r");
  EXPECT_EQ(c.dir.read("DVPARM.DAT"), "");
}

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CombineMessages,
    testing::Values(
        MessageCase{"everything_blank", Entries{"", "", "", "", "", "", "", "1"}, "FROM FILENAME CANNOT BE BLANK", 1},
        MessageCase{"from_extension", with(kGood, &Entries::from_extension, ""), "FROM EXTENSION CANNOT BE BLANK", 2},
        MessageCase{"lower_zero", with(kGood, &Entries::lower, "0"), "STARTING TEXT STRING CANNOT BE BLANK", 3},
        MessageCase{"upper_blank", with(kGood, &Entries::upper, ""), "ENDING TEXT STRING CANNOT BE BLANK", 4},
        MessageCase{"to_name", with(kGood, &Entries::to_name, ""), "TO FILENAME CANNOT BE BLANK", 5},
        MessageCase{"to_extension", with(kGood, &Entries::to_extension, ""), "TO EXTENSION CANNOT BE BLANK", 6},
        MessageCase{"option_3", with(kGood, &Entries::option, "3"), "INVALID OPTION", 8}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });
// clang-format on

// Two neighbouring entries in error: the screen shows the message of the
// first, and only that one.
TEST(CombinePrompt, OfTwoNeighbouringEntriesInErrorTheFirstIsShown) {
  struct Pair {
    Entries entries;
    const char* shown;
    // This entry fails its test as well, so a program that printed all its messages would put this
    // text on standard error too.
    const char* not_shown;
  };
  // clang-format off
  const Pair kPairs[] = {
      {with(with(kGood, &Entries::lower, "0"), &Entries::upper, "0"), "STARTING TEXT STRING CANNOT BE BLANK",
       "ENDING TEXT STRING CANNOT BE BLANK"},
      {with(with(kGood, &Entries::from_name, ""), &Entries::from_extension, ""), "FROM FILENAME CANNOT BE BLANK",
       "FROM EXTENSION CANNOT BE BLANK"},
      {with(with(kGood, &Entries::to_name, ""), &Entries::to_extension, ""), "TO FILENAME CANNOT BE BLANK",
       "TO EXTENSION CANNOT BE BLANK"},
  };
  // clang-format on
  for (const Pair& pair : kPairs) {
    Combine c;
    c.run(screen_keys(pair.entries) + screen_keys(with(pair.entries, &Entries::option, "99")));
    EXPECT_EQ(c.result.status, 0);
    EXPECT_NE(c.result.err.find(pair.shown), std::string::npos) << c.result.err;
    EXPECT_EQ(c.result.err.find(pair.not_shown), std::string::npos) << c.result.err;
    EXPECT_EQ(c.dir.read("DVPARM.DAT"), "") << pair.shown;
  }
}

struct LeaveCase {
  const char* name;
  // Raw keys rather than Entries, because some cases stop before a screen is complete or send
  // nothing.
  std::string keys;
};

class CombineLeaves : public testing::TestWithParam<LeaveCase> {};

TEST_P(CombineLeaves, WithTheEndLineAlone) {
  Combine c;
  c.run(GetParam().keys);
  EXPECT_EQ(c.result.status, 0) << c.result.err;
  EXPECT_EQ(c.dir.read("CMB2.DAT"), "CLS\r");
  EXPECT_EQ(c.dir.read("DVPARM.DAT"), "");
}

void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CombineLeaves,
    testing::Values(LeaveCase{"option_99", screen_keys(with(kGood, &Entries::option, "99"))},
                    LeaveCase{"eokbd_at_once", kEokbd},
                    LeaveCase{"no_input_at_all", ""},
                    LeaveCase{"eokbd_after_invalid_option", screen_keys(with(kGood, &Entries::option, "3")) + kEokbd},
                    LeaveCase{"eokbd_after_failed_tests", screen_keys(with(kGood, &Entries::to_name, "")) + kEokbd}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(CombinePrompt, RedisplayShowsTheBoundsThroughTheEditWord) {
  Combine c;
  c.run(screen_keys(with(kGood, &Entries::to_name, "")) + kEokbd);
  size_t message = c.result.err.find("TO FILENAME CANNOT BE BLANK");
  // Has to stop the test here: with npos the substr below would keep the whole output and the
  // checks would no longer look at the redisplayed screen.
  ASSERT_NE(message, std::string::npos) << c.result.err;
  std::string second = c.result.err.substr(0, message);
  // The text now ends just before the message, so the last heading in it opens the second screen.
  // Cutting there keeps the first screen from satisfying the checks.
  second = second.substr(second.rfind("COMBINE-PROMPT"));
  // Both bounds end in the same column, 11 characters after the colon: 8 blanks and 3 digits here,
  // 4 blanks and 7 digits below. Leading zeros are shown as blanks and no commas are put in.
  EXPECT_NE(second.find(":        512"), std::string::npos) << second;
  EXPECT_NE(second.find(":    1106944"), std::string::npos) << second;
  // The third number 0 shows as blanks.
  EXPECT_NE(second.find("Third number . . . . . . . . :             (kept"), std::string::npos) << second;
}

// The next screen starts in the entry in error: keying the bound there is
// all it takes.
TEST(CombinePrompt, CorrectedEntriesAreAcceptedOnTheNextScreen) {
  Combine c;
  c.run(screen_keys(with(kGood, &Entries::lower, "")) + "1024" + kFieldExit + kEnter);
  EXPECT_EQ(c.result.status, 0);
  EXPECT_NE(c.result.err.find("STARTING TEXT STRING CANNOT BE BLANK"), std::string::npos);
  EXPECT_EQ(screens_shown(c.result.err), 2u) << c.result.err;
  // The upper bound and the names were keyed on the first screen only, so this record also proves
  // that the redisplay keeps the entries that were right.
  EXPECT_EQ(c.dir.read("DVPARM.DAT"), "FILSEC1 DAT000001024001106944BIG     DAT0000000001\r");
}

TEST(CombinePrompt, FollowsItsCommandLineAssignments) {
  Combine c;
  c.run(screen_keys(kGood), {"DVPARM=JOB.PRM", "CMB2=JOIN.BAT"});
  EXPECT_EQ(c.result.status, 0) << c.result.err;
  EXPECT_EQ(c.dir.read("JOB.PRM").size(), 51u);
  // Nine characters are the eight of "ECHO OFF" and its carriage return.
  EXPECT_EQ(c.dir.read("JOIN.BAT").substr(0, 9), "ECHO OFF\r");
}

TEST(CombinePrompt, WithoutItsFormatFileHalts37) {
  e2e::Scratch dir;
  const std::string program = e2e::program_without_shipped_files("combine-prompt", dir);
  // The "3" answers the halt with abort, which ends the run with status 4. PATH has no folder of
  // built programs here, or the format file would be found there.
  e2e::Result result = e2e::run(program, {}, dir.dir(), "3", {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.err.find("HALT EXIT #: 37    FILE NAME: SYSCMB2"), std::string::npos) << result.err;
  EXPECT_FALSE(dir.exists("CMB2.DAT"));
}

}  // namespace
