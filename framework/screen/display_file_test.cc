/*
 * Drives a display file with real format files in a temporary directory and a scripted keyboard. A
 * test writes a format file, opens the screen, writes a record, types keys and reads; it then
 * checks the record taken in, the indicators and the console's log. The keys must be typed before
 * the read, because the read consumes them at once and a script that has run out counts as end of
 * input. A halt that is not answered with "0" surfaces as AbortRun, so the halt tests expect the
 * throw and then look at the halt's code and reason.
 */
#include "framework/screen/display_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/console/scripted_console.h"
#include "framework/cycle/fake_program.h"
#include "framework/cycle/program.h"
#include "framework/cycle/run.h"
#include "framework/files/file_system-posix.h"
#include "framework/files/testing/fault_file_system.h"
#include "framework/unwind.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// A program with one display file of record length 20 whose records of
// type "1" in position 1 are taken into `taken`, and a file that journals
// its flushes.
class ScreenProgram : public Program {
 public:
  // The whole record is kept, so a test can check each position. A record without "1" in position
  // 1 is not identified, and `taken` then keeps its "<nothing>" mark.
  ScreenProgram() {
    screen.record_types = {RecordType{{IdTest{1, IdKind::kCharEqual, '1'}}, 0, [this](Run&, const char* record) {
                                        taken = std::string(record, 20);
                                      }}};
  }
  std::vector<File*> files() override { return {&screen, &journaling}; }
  void detail_calculations(Run&) override {}

  DisplayFile screen{"SCRTEST", 20};
  cycle_test::Journal journal;
  // Its journal shows when the run flushes the program's files, since the screen itself writes no
  // journal.
  cycle_test::FakeFile journaling{"OTHER", journal};
  std::string taken = "<nothing>";
};

// Gives each test an open-ready run. Members are built in the order declared: files_ needs
// host_files_, and run_ needs program_ and platform_. The platform is filled in later by SetUp,
// and a test may still change it before opening.
class DisplayFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run side by side out of each other's directory.
    dir_ = fs::temp_directory_path() / ("display-file-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    platform_.console = &console_;
    // Calls pass through to the host's file services until a test adds a fault.
    platform_.file_system = &files_;
    // The missing directory in front makes each test that finds its format file also pass over a
    // bad path entry.
    platform_.search_path = "/nonexistent:" + dir_.string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void format_file(const std::string& text) { std::ofstream(dir_ / "SCRTEST.FMT") << text; }
  void open() { program_.screen.open(run_); }
  // The text is padded or cut to the 20 characters of the record, so nothing of an earlier read
  // stays in the output fields.
  void write(const char* output, const char* format = "A") {
    std::string record(output);
    record.resize(20, ' ');
    std::copy(record.begin(), record.end(), program_.screen.record_area());
    program_.screen.write(run_, format);
  }
  // Looks for the halt's line on row 24 in the whole log, so an earlier halt of the test counts as
  // well. The code is matched with two digits: 7 would be looked for as "07".
  bool halted_with(int code) const {
    std::string wanted = "HALT EXIT #: " + std::string(code < 10 ? "0" : "") + std::to_string(code);
    for (const std::string& entry : console_.log())
      if (entry.starts_with("24|") && entry.find(wanted) != std::string::npos) return true;
    return false;
  }

  // The reason line of the last halt.
  std::string reason() const { return console_.reasons().empty() ? "" : console_.reasons().back(); }

  fs::path dir_;
  std::unique_ptr<FileSystem> host_files_ = make_posix_file_system({});
  fw::testing::FaultFileSystem files_{host_files_.get()};
  ScriptedConsole console_;
  Platform platform_;
  ScreenProgram program_;
  fw::Run run_{program_, platform_};
};

// The usual format: the hidden protected "1", then fields of 3 and 4.
const char* kCodeAndTwoFields =
    "format A\n"
    "  input 1 80 1 text=\"1\" protect hidden\n"
    "  input 2 1 3\n"
    "  input 3 1 4\n"
    "end\n";

// No format file is written here, so the search fails in each of its places.
TEST_F(DisplayFileTest, NoFormatFileAnywhereHalts37BeforeAnythingIsShown) {
  EXPECT_THROW(open(), AbortRun);
  EXPECT_TRUE(halted_with(37));
  EXPECT_TRUE(console_.screens().empty());
  EXPECT_EQ(reason(),
            "SCRTEST: its format file SCRTEST.FMT is not in the current directory, in a directory of PATH or "
            "among the shipped format files");
}

// Past a directory that does not exist, the first directory of the path
// that holds the format file gives it; a later one's copy is not read.
TEST_F(DisplayFileTest, FoundAlongThePath) {
  format_file(kCodeAndTwoFields);
  fs::create_directories(dir_ / "later");
  // This copy differs in its constant and has no other field, so both the "1" and the "ABC" below
  // prove which file was read.
  std::ofstream(dir_ / "later" / "SCRTEST.FMT") << "format A\n  input 1 80 1 text=\"2\" protect hidden\nend\n";
  platform_.search_path += ":" + (dir_ / "later").string();
  ASSERT_NO_THROW(open());
  write("ABCDEFG");
  ASSERT_EQ(console_.screens().size(), 1u);
  EXPECT_EQ(console_.screens()[0].at(1, 80).ch, '1');
  EXPECT_EQ(row_text(console_.screens()[0], 2).substr(0, 3), "ABC") << "the two input fields of the first copy";
}

TEST_F(DisplayFileTest, SyntaxErrorHalts38AndNamesTheLine) {
  format_file("format A\n  input 1 1 x\nend\n");
  EXPECT_THROW(open(), AbortRun);
  EXPECT_TRUE(halted_with(38));
  EXPECT_EQ(reason(), "SCRTEST: its format file " + (dir_ / "SCRTEST.FMT").string() +
                          " cannot be used: line 2: length must be a number, not \"x\"");
}

TEST_F(DisplayFileTest, FormatNameNotInTheFileHalts38) {
  format_file(kCodeAndTwoFields);
  // The open succeeds, because a missing format name comes to light when it is written.
  open();
  EXPECT_THROW(write("", "NOPE"), AbortRun);
  EXPECT_TRUE(halted_with(38));
  EXPECT_EQ(reason(),
            "SCRTEST: its format file " + (dir_ / "SCRTEST.FMT").string() + " cannot be used: it has no format NOPE");
}

// A format file found but not readable: halt 38 with the system's words.
TEST_F(DisplayFileTest, UnreadableFormatFileHalts38) {
  format_file(kCodeAndTwoFields);
  for (bool at_open : {true, false}) {
    // The first round fails the open and the second a read on the opened file. The reason is that
    // of the last halt, so each round is checked against its own error text.
    if (at_open)
      files_.add({testing::Call::kOpen, "", 0, FsStatus::failure(dos::kAccessDenied, EACCES)});
    else
      files_.add({testing::Call::kRead, "", 0, FsStatus::failure(dos::kGeneralFailure, EIO)});
    EXPECT_THROW(open(), AbortRun);
    EXPECT_TRUE(halted_with(38));
    EXPECT_EQ(reason(), "SCRTEST: its format file " + (dir_ / "SCRTEST.FMT").string() +
                            " cannot be used: " + std::strerror(at_open ? EACCES : EIO));
  }
}

TEST_F(DisplayFileTest, ReadRefusesFormatsThatDoNotFitTheRecord) {
  std::string many = "format A\n";
  // Fields of length 0 add nothing to the input length, so these 257 break the limit of 256 fields
  // and not the record length. LONG does the reverse: one field, but 21 characters against 20.
  for (int i = 0; i < 257; ++i) many += "  input 1 1 0\n";
  many += "end\nformat LONG\n  input 1 1 21\nend\n";
  format_file(many);
  open();
  // Writing such a format is accepted; the limits are tested when the read collects its fields.
  write("", "LONG");
  EXPECT_THROW(program_.screen.read(run_), AbortRun);
  EXPECT_NE(reason().find("format LONG has input fields of 21 characters, longer than the record of 20"),
            std::string::npos)
      << reason();
  write("", "A");
  EXPECT_THROW(program_.screen.read(run_), AbortRun);
  EXPECT_NE(reason().find("format A has more than 256 fields to key"), std::string::npos) << reason();
}

// The save area holds "1ABCDEFG". The x replaces A, the tab moves to the second field, and y and z
// replace D and E, which gives "1xBCyzFG" and 12 blanks up to the record length of 20.
TEST_F(DisplayFileTest, ProtectedConstantComesBackInTheRecord) {
  format_file(kCodeAndTwoFields);
  open();
  write("ABCDEFG");
  console_.type("x\tyz\r");
  EXPECT_EQ(program_.screen.read(run_), ReadOutcome::kRecord);
  EXPECT_EQ(program_.taken, "1xBCyzFG" + std::string(12, ' '));
  // Shown once by the write; the hidden "1" is in its cell.
  ASSERT_EQ(console_.screens().size(), 1u);
  EXPECT_EQ(console_.screens()[0].at(1, 80).ch, '1');
}

// The format has no constant, so the record starts with "A" and fails the test for "1" in position
// 1.
TEST_F(DisplayFileTest, UnidentifiedRecordHalts50) {
  format_file("format A\n  input 1 1 3\nend\n");
  open();
  write("ABC");
  console_.type("\r");
  EXPECT_THROW(program_.screen.read(run_), AbortRun);
  EXPECT_TRUE(halted_with(50));
  EXPECT_EQ(program_.taken, "<nothing>");
}

// Nothing is keyed, so under this rule the record comes back blank, without even the protected "1"
// that would have identified it.
TEST_F(DisplayFileTest, EmptyInputRuleGivesABlankRecordThatFailsIdentification) {
  format_file("format A\n  empty-input blank\n  input 1 80 1 text=\"1\" protect hidden\n  input 2 1 3\nend\n");
  open();
  write("");
  console_.type("\r");
  EXPECT_THROW(program_.screen.read(run_), AbortRun);
  EXPECT_TRUE(halted_with(50));
}

TEST_F(DisplayFileTest, AfterEokbdEveryReadEndsAtOnce) {
  format_file(kCodeAndTwoFields);
  open();
  write("ABC");
  console_.type(
      "x\x04"
      "yz\r");
  EXPECT_EQ(program_.screen.read(run_, 60), ReadOutcome::kEndOfInput);
  EXPECT_TRUE(run_.on(60));
  EXPECT_EQ(program_.taken, "<nothing>");
  EXPECT_TRUE(program_.screen.ended());
  // The three keys after the end of input are still waiting; the later read must not touch them.
  size_t keys = console_.keys_left();
  write("DEF");
  EXPECT_EQ(console_.screens().size(), 2u) << "writes still show their formats";
  EXPECT_EQ(program_.screen.read(run_), ReadOutcome::kEndOfInput);
  EXPECT_EQ(console_.keys_left(), keys);
}

// No key is typed at all: the empty script stands for a standard input that has ended.
TEST_F(DisplayFileTest, EndOfStandardInputEndsTheInput) {
  format_file(kCodeAndTwoFields);
  open();
  write("");
  EXPECT_EQ(program_.screen.read(run_), ReadOutcome::kEndOfInput);
  EXPECT_TRUE(program_.screen.ended());
}

TEST_F(DisplayFileTest, CommandKeysSetTheirIndicators) {
  // The + 9 skips the constant's own first line, "format A" and its line break, so that further
  // lines can follow the new heading.
  format_file(std::string("format A\n  command-keys 3 25\n") + (kCodeAndTwoFields + 9));
  open();
  // Command key 5 is on beforehand, to show that the read clears indicators of keys that were not
  // pressed.
  run_.set(ind::kCommandKey1 + 4);
  write("");
  // Byte 1 followed by a digit is a command key. Key 2 is refused and editing goes on; key 3 is
  // allowed and ends the read.
  console_.type(
      "\x01"
      "2"
      "\x01"
      "3");
  EXPECT_EQ(program_.screen.read(run_), ReadOutcome::kRecord);
  EXPECT_EQ(console_.bells(), 1) << "cmd2 is not allowed: the alarm only";
  EXPECT_TRUE(run_.on(ind::kCommandKey1 + 2));
  EXPECT_FALSE(run_.on(ind::kCommandKey1 + 4)) << "a read sets them all off first";
  EXPECT_FALSE(run_.on(ind::kCommandKey1 + 1));
}

TEST_F(DisplayFileTest, AllowancesKeptByTheMarkOfTheNextFormat) {
  format_file(
      "format A\n  command-keys 3\n  input 1 1 1 text=\"1\" protect\n  input 2 1 1\nend\n"
      "format B\n  command-keys keep\n  input 1 1 1 text=\"1\" protect\n  input 2 1 1\nend\n"
      "format C\n  input 1 1 1 text=\"1\" protect\n  input 2 1 1\nend\n");
  open();
  write("", "A");
  console_.type("\r");
  // This read loads the allowance of key 3, which B then keeps; writing A without reading it would
  // not be enough.
  program_.screen.read(run_);
  write("", "B");
  console_.type(
      "\x01"
      "3");
  EXPECT_EQ(program_.screen.read(run_), ReadOutcome::kRecord);
  EXPECT_TRUE(run_.on(ind::kCommandKey1 + 2));
  write("", "C");
  // The refused key rings the alarm and leaves the read open, so Enter is needed to finish it.
  console_.type(
      "\x01"
      "3\r");
  program_.screen.read(run_);
  // The count covers the whole test, so it also shows that key 3 rang no alarm under format B.
  EXPECT_EQ(console_.bells(), 1) << "format C allows no command key";
}

TEST_F(DisplayFileTest, SpecialKeyRestoresCommandKeyIndicators) {
  format_file(std::string("format A\n  special-keys roll-up\n") + (kCodeAndTwoFields + 9));
  open();
  program_.screen.special_key_indicator = 70;
  run_.set(ind::kCommandKey1 + 7);
  write("ABC");
  // The escape sequence is the one terminals send for Page Down, and it arrives as the roll-up
  // key.
  console_.type("x\x1b[6~");
  EXPECT_EQ(program_.screen.read(run_), ReadOutcome::kSpecialKey);
  EXPECT_TRUE(run_.on(ind::kCommandKey1 + 7));
  EXPECT_TRUE(run_.on(70));
  EXPECT_EQ(program_.taken.substr(0, 4), "1xBC") << "without an exception indicator the record is taken in";

  // The mark is put back so that the second read can show that nothing was taken in.
  program_.taken = "<nothing>";
  write("ABC");
  console_.type("y\x1b[6~");
  EXPECT_EQ(program_.screen.read(run_, 61), ReadOutcome::kSpecialKey);
  EXPECT_TRUE(run_.on(61));
  EXPECT_EQ(program_.taken, "<nothing>");
}

TEST_F(DisplayFileTest, AttentionPendingHaltsBeforeTheFirstKey) {
  format_file(kCodeAndTwoFields);
  open();
  write("");
  console_.press_attention();
  // The "3" answers the halt and ends the run; it never reaches the input field.
  console_.type("3");
  EXPECT_THROW(program_.screen.read(run_), AbortRun);
  EXPECT_TRUE(halted_with(99));
}

TEST_F(DisplayFileTest, AttentionContinueKeepsTheKeyedCharacters) {
  format_file(kCodeAndTwoFields);
  open();
  write("");
  // "a", then the attention key; "0" answers the halt; editing resumes.
  console_.type("a");
  // Pushed into the script, the attention key takes its turn after the "a" instead of being
  // pending from the start.
  console_.push(Key{KeyCode::kAttention});
  console_.type("0b\r");
  EXPECT_EQ(program_.screen.read(run_), ReadOutcome::kRecord);
  EXPECT_TRUE(halted_with(99));
  // The b lands next to the a, so the editor kept both the character and the cursor position
  // across the halt.
  EXPECT_EQ(program_.taken.substr(0, 4), "1ab ");
}

// One x is typed per case, and its place in the record tells which field had the cursor. In format
// A with indicator 30 on, the condition on the last field beats the unconditional cursor before
// it, giving "1  x"; with 30 off the unconditional one wins, giving "1 x ".
TEST_F(DisplayFileTest, CursorRule) {
  format_file(
      "format A\n  input 1 1 1 text=\"1\" protect\n  input 2 1 1\n  input 3 1 1 cursor\n"
      "  input 4 1 1 cursor=30\nend\n"
      "format B\n  input 1 1 1 text=\"1\" protect\n  input 2 1 1\n  input 3 1 1\nend\n"
      "format C\n  input 1 1 1 text=\"1\" protect\n  input 2 1 1 cursor=31\n  input 3 1 1 cursor=30\n"
      "  input 4 1 1 cursor\nend\n");
  open();
  struct Case {
    const char* format;
    bool indicator_30;
    const char* taken;
  } cases[] = {{"A", true, "1  x"},
               {"A", false, "1 x "},
               {"B", true, "1x  "},
               // An earlier field whose indicator is off does not get it.
               {"C", true, "1 x "},
               {"C", false, "1  x"}};
  for (const Case& c : cases) {
    run_.set(30, c.indicator_30);
    write("", c.format);
    run_.set(30, !c.indicator_30);  // the read looks at the snapshot, not the live indicator
    console_.type("x\r");
    program_.screen.read(run_);
    EXPECT_EQ(program_.taken.substr(0, 4), c.taken) << c.format << " " << c.indicator_30;
  }
}

// A cursor condition of several indicators takes the cursor only while all
// of them are as it asks: the first field in error, not one in error before.
TEST_F(DisplayFileTest, CursorRuleWithConditionLists) {
  // With 30 and 31 both on, N31 fails the first condition and the cursor goes to the second open
  // field. With both off no condition holds and no field has an unconditional cursor, so the first
  // open field gets it.
  format_file(
      "format C\n  input 1 1 1 text=\"1\" protect\n  input 2 1 1 cursor=30,N31\n  input 3 1 1 cursor=31\n"
      "  input 4 1 1\nend\n");
  open();
  struct Case {
    bool on_30, on_31;
    const char* taken;
  } cases[] = {{true, false, "1x  "}, {true, true, "1 x "}, {false, false, "1x  "}};
  for (const Case& c : cases) {
    run_.set(30, c.on_30);
    run_.set(31, c.on_31);
    write("", "C");
    console_.type("x\r");
    program_.screen.read(run_);
    EXPECT_EQ(program_.taken.substr(0, 4), c.taken) << c.on_30 << c.on_31;
  }
}

TEST_F(DisplayFileTest, ProtectFollowsTheSnapshot) {
  format_file("format A\n  input 1 1 1 text=\"1\" protect\n  input 2 1 2 protect=40\n  input 3 1 2\nend\n");
  open();
  run_.set(40);
  write("PPQQ");
  // Set off between write and read: a read that went by the live indicator would open the first
  // field and give "1xPQQ" instead of "1PPxQ".
  run_.set_off(40);
  console_.type("x\r");
  program_.screen.read(run_);
  EXPECT_EQ(program_.taken.substr(0, 5), "1PPxQ");
}

TEST_F(DisplayFileTest, NothingToKeyStillLetsTheOperatorFinish) {
  format_file("format A\n  input 1 1 1 text=\"1\" protect\n  input 2 1 3 protect\nend\n");
  open();
  write("ABC");
  console_.type("zz\r");
  EXPECT_EQ(program_.screen.read(run_), ReadOutcome::kRecord);
  EXPECT_EQ(program_.taken.substr(0, 4), "1ABC");
  EXPECT_EQ(console_.bells(), 2);
  EXPECT_EQ(console_.last_echo().cursor_row, 24);
  EXPECT_EQ(console_.last_echo().cursor_column, 79);
}

TEST_F(DisplayFileTest, SecondWriteBeforeAReadKeepsTheFirstSaveArea) {
  format_file(kCodeAndTwoFields);
  open();
  write("AAABBBB");
  write("CCCDDDD");
  console_.type("\r");
  program_.screen.read(run_);
  EXPECT_EQ(program_.taken.substr(0, 8), "1AAABBBB");
  // The read in between has ended the pending input, so this write of the same text does reach the
  // save area.
  write("CCCDDDD");
  console_.type("\r");
  program_.screen.read(run_);
  EXPECT_EQ(program_.taken.substr(0, 8), "1CCCDDDD");
}

TEST_F(DisplayFileTest, AlarmSoundsWhenTheFormatIsShown) {
  format_file("format A\n  alarm 27\n  output 1 1 1\nend\n");
  open();
  write("");
  EXPECT_EQ(console_.bells(), 0);
  // The alarm depends on indicator 27 as it is at the write, so the same format is silent before
  // this and rings after it.
  run_.set(27);
  write("");
  EXPECT_EQ(console_.bells(), 1);
}

TEST_F(DisplayFileTest, FilesAreFlushedBeforeKeysAreAwaited) {
  format_file(kCodeAndTwoFields);
  open();
  write("");
  console_.type("\r");
  program_.screen.read(run_);
  // The exact match also shows that one read flushes once, before the key loop and not for each
  // key.
  EXPECT_EQ(program_.journal, cycle_test::Journal{"flush OTHER"});
}

TEST_F(DisplayFileTest, HelpShowsTheHelpLinesThenTheFormatAgain) {
  format_file(std::string("format A\n  special-keys help\n  help \"HELP TEXT\"\n") + (kCodeAndTwoFields + 9));
  open();
  write("");
  // The escape sequence is the help key. X only leaves the help screen, and b goes on behind the
  // a. The three screens are the write, the help and the format shown again.
  console_.type(
      "a\x1bOQ"
      "Xb\r");
  EXPECT_EQ(program_.screen.read(run_), ReadOutcome::kRecord);
  ASSERT_EQ(console_.screens().size(), 3u);
  EXPECT_EQ(row_text(console_.screens()[1], 1).substr(0, 9), "HELP TEXT");
  EXPECT_EQ(program_.taken.substr(0, 4), "1ab ") << "the key that leaves the help is not keyed";
}

// Nothing has been written here: a successful open is enough for close to end the screen.
TEST_F(DisplayFileTest, CloseLeavesTheScreen) {
  format_file(kCodeAndTwoFields);
  open();
  program_.screen.close(run_);
  EXPECT_EQ(console_.log().back(), "<end screen>");
}

}  // namespace
}  // namespace fw
