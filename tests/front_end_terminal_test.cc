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
  TmuxSession(const std::string& program, const e2e::Scratch& dir)
      : e2e::TmuxSession("front-end", "cd " + shell_quote(dir.dir()) + " && PATH=" + shell_quote(e2e::bin_dir()) +
                                          ":$PATH " + program + "; echo \"status $?\" > status.txt; sleep 600"),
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

  // The cursor starts in the file name again: two fields on, over the 7.
  session.key("Tab");
  session.key("Tab");
  session.type("3");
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

}  // namespace
