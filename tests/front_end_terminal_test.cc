// The front ends in a real terminal: each program runs inside tmux at 80
// by 25; keys are typed with send-keys and the screen is read back with
// capture-pane, as the operator would see it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/tmux.h"

namespace {

using e2e::shell_quote;
using e2e::tmux_available;

// One front end in a terminal of its own, run from the scratch directory
// with the built programs (and their format files) on PATH.
class TmuxSession : public e2e::TmuxSession {
 public:
  TmuxSession(const std::string& program, const e2e::Scratch& dir, e2e::Window window = e2e::Window::k80x25)
      : e2e::TmuxSession("front-end",
                         "echo 'left by the shell'; cd " + shell_quote(dir.dir()) + " && PATH=" +
                             shell_quote(e2e::bin_dir()) + ":$PATH " + program +
                             "; echo \"status $?\" > status.txt; sleep 600",
                         window),
        dir_(dir) {}

  // Polls until the program has ended; its exit status, or -1.
  int wait_for_exit() const {
    int status = -1;
    e2e::eventually([&] {
      std::string written = dir_.read("status.txt");
      if (written.rfind("status ", 0) != 0 || written.back() != '\n') return false;
      status = std::stoi(written.substr(7));
      return true;
    });
    return status;
  }

 private:
  const e2e::Scratch& dir_;
};

std::string screen_row(const std::string& screen, int row) {
  std::istringstream lines(screen);
  std::string line;
  for (int r = 1; r <= row && std::getline(lines, line); ++r) {
  }
  return line;
}

// True when the line holds a select-graphic-rendition sequence with reverse (7).
bool shows_reverse(const std::string& line) {
  static const std::regex reverse("\x1b\\[([0-9;]*;)?7(;[0-9;]*)?m");
  return std::regex_search(line, reverse);
}

TEST(FrontEndTerminal, DividePromptMarksTheEntryInErrorAndThenDivides) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  e2e::Scratch dir;
  TmuxSession session("divide-prompt", dir);
  ASSERT_TRUE(session.wait_for("DIVIDE A FILE INTO DISKETTE SECTIONS")) << session.screen();
  EXPECT_NE(session.screen().find("Option . . . . . . . . . . . :  01"), std::string::npos);
  EXPECT_FALSE(shows_reverse(screen_row(session.screen_with_attributes(), 11)));

  session.type("BIG.DAT");
  session.key("Tab");
  session.type("C:\\DATA");
  session.key("Tab");
  session.type("7");
  ASSERT_TRUE(session.wait_for("Floppy drive type (1 to 4) . :  7")) << session.screen();
  EXPECT_NE(session.screen().find("File name (name.ext) . . . . :  BIG.DAT"), std::string::npos);
  session.key("Enter");

  ASSERT_TRUE(session.wait_for("INVALID FLOPPY DRIVE TYPE SELECTED")) << session.screen();
  std::string marked = session.screen_with_attributes();
  EXPECT_TRUE(shows_reverse(screen_row(marked, 11))) << screen_row(marked, 11);
  EXPECT_FALSE(shows_reverse(screen_row(marked, 6))) << "the file name is not in error";
  EXPECT_FALSE(shows_reverse(screen_row(marked, 17))) << "the option is not in error";

  // The cursor starts in the entry in error, over the 7. An invalid option
  // now: only the option is in error, and the cursor starts there.
  session.type("3");
  session.key("Tab");
  session.type("11");
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("INVALID OPTION")) << session.screen();
  marked = session.screen_with_attributes();
  EXPECT_TRUE(shows_reverse(screen_row(marked, 17))) << screen_row(marked, 17);
  EXPECT_FALSE(shows_reverse(screen_row(marked, 11))) << "the drive type was not tested this time";
  session.type("01");
  ASSERT_TRUE(session.wait_for("Option . . . . . . . . . . . :  01")) << session.screen();
  EXPECT_NE(session.screen().find("Floppy drive type (1 to 4) . :  3"), std::string::npos) << session.screen();
  session.key("Enter");
  EXPECT_EQ(session.wait_for_exit(), 0) << session.screen();
  EXPECT_EQ(dir.read("DVPARM.DAT"), "BIG.DAT     C:\\DATA" + std::string(18, ' ') + "3" + std::string(11, ' ') + "1\r");
  EXPECT_EQ(dir.read("DIV2.DAT"), "SYSDV2 INFILE1=C:\\DATA" + std::string(23, ' ') + "BIG.DAT\r");
  EXPECT_EQ(dir.read("DIV3.DAT"), "DIR3 BIG.DAT\r");
}

TEST(FrontEndTerminal, CombinePromptTakesRightAdjustedBounds) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  e2e::Scratch dir;
  TmuxSession session("combine-prompt", dir);
  ASSERT_TRUE(session.wait_for("JOIN A DISKETTE SECTION ONTO A FILE")) << session.screen();

  for (const char* entry : {"FILSEC2", "DAT", "1106945", "2213888", "BIG", "DAT"}) {
    session.type(entry);
    session.key("Tab");
  }
  // Each bound moved to the right end of its field when it was left.
  ASSERT_TRUE(session.wait_for("Upper bound (byte total) . . :    2213888")) << session.screen();
  EXPECT_NE(session.screen().find("Lower bound (byte total) . . :    1106945"), std::string::npos);
  session.key("Enter");

  EXPECT_EQ(session.wait_for_exit(), 0) << session.screen();
  EXPECT_EQ(dir.read("DVPARM.DAT"), "FILSEC2 DAT001106945002213888BIG     DAT0000000001\r");
  EXPECT_EQ(dir.read("CMB2.DAT"), "ECHO OFF\rSYSCB2 INFILE1=FILSEC2 .DAT,INFILE2=BIG     .DAT\r");
}

// Option 1 with nothing entered: every entry the tests refuse is marked,
// the third number and the option are not.
TEST(FrontEndTerminal, CombinePromptMarksEveryEntryInError) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  e2e::Scratch dir;
  TmuxSession session("combine-prompt", dir);
  ASSERT_TRUE(session.wait_for("JOIN A DISKETTE SECTION ONTO A FILE")) << session.screen();
  session.key("Enter");
  ASSERT_TRUE(session.wait_for("FROM FILENAME CANNOT BE BLANK")) << session.screen();
  std::string marked = session.screen_with_attributes();
  for (int row : {6, 8, 9, 13}) EXPECT_TRUE(shows_reverse(screen_row(marked, row))) << "row " << row;
  for (int row : {15, 17}) EXPECT_FALSE(shows_reverse(screen_row(marked, row))) << "row " << row;
  session.key("C-d");
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_EQ(dir.read("CMB2.DAT"), "CLS\r");
}

TEST(FrontEndTerminal, CombinePromptLeavesWithOption99) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  e2e::Scratch dir;
  TmuxSession session("combine-prompt", dir);
  ASSERT_TRUE(session.wait_for("JOIN A DISKETTE SECTION ONTO A FILE")) << session.screen();
  session.key("BTab");
  session.type("99");
  ASSERT_TRUE(session.wait_for("Option . . . . . . . . . . . :  99")) << session.screen();
  session.key("Enter");
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_EQ(dir.read("CMB2.DAT"), "CLS\r");
  EXPECT_EQ(dir.read("DVPARM.DAT"), "");
}

// F1 while the screen waits for keys brings halt 99 over the screen at once;
// after "0 - CONTINUE" editing goes on where it was.
TEST(FrontEndTerminal, AttentionKeyHaltsAtOnceDuringTheScreenRead) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  e2e::Scratch dir;
  TmuxSession session("combine-prompt", dir);
  ASSERT_TRUE(session.wait_for("JOIN A DISKETTE SECTION ONTO A FILE")) << session.screen();
  session.type("AB");
  ASSERT_TRUE(session.wait_for("From file (name . ext) . . . :  AB")) << session.screen();
  session.key("F1");
  ASSERT_TRUE(session.wait_for("HALT EXIT #: 99")) << session.screen();
  EXPECT_EQ(screen_row(session.screen(), 25), "          0 - CONTINUE   1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT");
  session.type("0");
  session.type("C");
  ASSERT_TRUE(session.wait_for("From file (name . ext) . . . :  ABC")) << session.screen();
  EXPECT_EQ(session.screen().find("HALT EXIT"), std::string::npos) << session.screen();
  session.key("C-d");
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_EQ(dir.read("CMB2.DAT"), "CLS\r");
}

// Both front ends leave row 25 empty: they are shown whole in a window of
// 24 lines, and a halt takes the window's last two lines, with its reason
// above them; afterwards the screen's lines come back. What the window
// showed before the program is in the scroll-back; the last screen stays.
struct WindowCase {
  const char* name;
  e2e::Window window;
  int rows;
};

class FrontEndWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(FrontEndWindow, ScreenFitsAndTheHaltTakesTheLastTwoLines) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  const WindowCase& c = GetParam();
  e2e::Scratch dir;
  TmuxSession session("divide-prompt", dir, c.window);
  ASSERT_TRUE(session.wait_for("DIVIDE A FILE INTO DISKETTE SECTIONS")) << session.screen();
  ASSERT_EQ(session.rows(), c.rows);
  EXPECT_EQ(session.screen().find("Please make this window"), std::string::npos);
  EXPECT_EQ(session.screen().find("left by the shell"), std::string::npos) << session.screen();
  EXPECT_NE(session.history().find("left by the shell"), std::string::npos) << session.history();
  const std::string keys_line = screen_row(session.screen(), 23);
  EXPECT_NE(keys_line.find("Tab next field"), std::string::npos) << keys_line;

  session.type("BIG.DAT");
  ASSERT_TRUE(session.wait_for("File name (name.ext) . . . . :  BIG.DAT")) << session.screen();
  session.key("F1");
  ASSERT_TRUE(session.wait_for("HALT EXIT #: 99")) << session.screen();
  const std::string halted = session.screen();
  EXPECT_EQ(screen_row(halted, c.rows - 2), "The attention key (F1) was pressed") << halted;
  EXPECT_EQ(screen_row(halted, c.rows - 1), "          HALT EXIT #: 99") << halted;
  EXPECT_EQ(screen_row(halted, c.rows), "          0 - CONTINUE   1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT")
      << halted;
  session.type("0");
  ASSERT_TRUE(e2e::eventually([&] { return session.screen().find("HALT EXIT") == std::string::npos; }))
      << session.screen();
  EXPECT_EQ(screen_row(session.screen(), 23), keys_line);
  EXPECT_EQ(session.screen().find("attention key"), std::string::npos) << session.screen();

  session.type("X");
  ASSERT_TRUE(session.wait_for("File name (name.ext) . . . . :  BIG.DATX")) << session.screen();
  session.key("C-d");
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_NE(session.screen().find("DIVIDE A FILE INTO DISKETTE SECTIONS"), std::string::npos) << session.screen();
}

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Windows, FrontEndWindow,
                         ::testing::Values(WindowCase{"tmux_status_line_at_80x25", e2e::Window::k80x25WithStatusLine, 24},
                                           WindowCase{"window_80x24", e2e::Window::k80x24, 24},
                                           WindowCase{"window_80x25", e2e::Window::k80x25, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

// A batch program halting in a terminal: the reason line and the two rows
// where the output stands; after the answer one line records it, and stays.
TEST(BatchInATerminal, HaltIsAnsweredInPlaceAndLeavesItsLine) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  e2e::Scratch dir;
  dir.write("BIG.DAT", std::string(1000, 'b'));
  dir.write("DVPARM.DAT", "");
  TmuxSession session("section-split INFILE1=BIG", dir);
  ASSERT_TRUE(session.wait_for("HALT EXIT #: 81")) << session.screen();
  const std::string reason = "INFILE1 is " + dir.path("BIG.DAT") +
                             ": its last 488 bytes are not a whole 512-byte record and are not written";
  EXPECT_NE(session.history().find(reason + "\n          HALT EXIT #: 81    FILE NAME: INFILE1\n"), std::string::npos)
      << session.history();
  session.type("0");
  EXPECT_EQ(session.wait_for_exit(), 0) << session.screen();
  EXPECT_NE(session.history().find(reason + "\nhalt 81 on INFILE1 answered 0 - CONTINUE\n"), std::string::npos)
      << session.history();
  EXPECT_EQ(session.screen().find("HALT EXIT"), std::string::npos) << session.screen();
  EXPECT_EQ(dir.read("FILSEC1.DAT"), std::string(512, 'b'));
}

}  // namespace
