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
                         "echo 'left by the shell'; cd " + shell_quote(dir.dir()) +
                             " && PATH=" + shell_quote(e2e::bin_dir()) + ":$PATH " + program +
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
  // The form's example of a whole section covers every record of any
  // section, up to a sixth that holds nearly all of the largest file
  // divided (9,999,872 bytes).
  const std::string screen = session.screen();
  const size_t example = screen.find(" copy a whole section");
  ASSERT_NE(example, std::string::npos) << screen;
  long long lower = 0, upper = 0;
  ASSERT_EQ(std::sscanf(screen.c_str() + screen.rfind('\n', example) + 1, " %lld and %lld", &lower, &upper), 2)
      << screen;
  EXPECT_LE(lower, 512);
  EXPECT_GE(upper, 9999872);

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
  // The keys of the form, the attention key among them, on one line.
  const std::string keys_line = screen_row(session.screen(), 23);
  EXPECT_EQ(keys_line, " Tab next  Shift-Tab back  Ctrl-E field exit  Enter send  F1 halt  Ctrl-D end");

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

// clang-format off
INSTANTIATE_TEST_SUITE_P(Windows, FrontEndWindow,
                         ::testing::Values(WindowCase{"tmux_status_line_at_80x25", e2e::Window::k80x25WithStatusLine, 24},
                                           WindowCase{"window_80x24", e2e::Window::k80x24, 24},
                                           WindowCase{"window_80x25", e2e::Window::k80x25, 25}),
                         [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A batch program halting in a terminal: the reason line and the two rows
// where the output stands; after the answer one line records it, and stays.
TEST(BatchInATerminal, HaltIsAnsweredInPlaceAndLeavesItsLine) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  e2e::Scratch dir;
  dir.write("BIG.DAT", std::string(1000, 'b'));
  dir.write("DVPARM.DAT", "");
  TmuxSession session("section-split INFILE1=BIG", dir);
  ASSERT_TRUE(session.wait_for("HALT EXIT #: 81")) << session.screen();
  const std::string reason =
      "INFILE1 is " + dir.path("BIG.DAT") + ": its last 488 bytes are not a whole 512-byte record and are not written";
  EXPECT_NE(session.history().find(reason + "\n          HALT EXIT #: 81    FILE NAME: INFILE1\n"), std::string::npos)
      << session.history();
  session.type("0");
  EXPECT_EQ(session.wait_for_exit(), 0) << session.screen();
  EXPECT_NE(session.history().find(reason + "\nhalt 81 on INFILE1 answered 0 - CONTINUE\n"), std::string::npos)
      << session.history();
  EXPECT_EQ(session.screen().find("HALT EXIT"), std::string::npos) << session.screen();
  EXPECT_EQ(dir.read("FILSEC1.DAT"), std::string(512, 'b'));
}

// The form belongs to the terminal, whatever standard output is: a log
// through tee, a file. The form is drawn and the keys echo there, the
// request is taken as typed, and only what the programs print goes to
// standard output.
struct RedirectedCase {
  const char* name;
  const char* command;  // run in the scratch directory, with the keys below
  const char* request;  // DVPARM.DAT afterwards
  const char* output;   // what standard output holds
};
// A case prints as its name, not as the bytes of its pointers.
void PrintTo(const RedirectedCase& c, std::ostream* os) { *os << c.name; }

class FrontEndRedirected : public ::testing::TestWithParam<RedirectedCase> {};

TEST_P(FrontEndRedirected, FormIsOnTheTerminalAndTheRequestAsTyped) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  const RedirectedCase& c = GetParam();
  e2e::Scratch dir;
  dir.write("BIG.DAT", std::string(1000, 'b'));
  dir.make_dir("A");
  TmuxSession session("DOS_DRIVE_A=" + shell_quote(dir.path("A")) + " " + c.command, dir);
  ASSERT_TRUE(session.wait_for("DIVIDE A FILE INTO DISKETTE SECTIONS")) << session.screen();
  session.type("BIG.DAT");
  session.key("Tab");
  session.type("C:\\DATA");
  session.key("Tab");
  session.type("4");
  ASSERT_TRUE(session.wait_for("File name (name.ext) . . . . :  BIG.DAT")) << session.screen();
  ASSERT_TRUE(session.wait_for("Path where the file lies . . :  C:\\DATA")) << session.screen();
  ASSERT_TRUE(session.wait_for("Floppy drive type (1 to 4) . :  4")) << session.screen();
  session.key("Enter");
  if (std::string(c.command).find("divide-job") != std::string::npos) {
    ASSERT_TRUE(session.wait_for("Insert diskette 1 of 1 in drive A: and press Enter")) << session.screen();
    session.key("Enter");
  }
  EXPECT_EQ(session.wait_for_exit(), 0) << session.screen();
  const bool job = std::string(c.command).find("divide-job") != std::string::npos;
  // A job keeps the request in its private folder; the divide shows it was taken as typed.
  if (job) {
    EXPECT_FALSE(dir.exists("DVPARM.DAT")) << "the job's request is its own";
  } else {
    EXPECT_EQ(dir.read("DVPARM.DAT"), c.request);
  }
  const std::string out = dir.read("OUT");
  EXPECT_EQ(out.find("DIVIDE A FILE"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b"), std::string::npos) << out;
  EXPECT_NE(out.find(c.output), std::string::npos) << out;
  if (job) {
    EXPECT_EQ(dir.read("A/FILSEC1.DAT").substr(0, 1000), std::string(1000, 'b'));
    EXPECT_EQ(out.find("Insert diskette"), std::string::npos) << out;
    EXPECT_NE(out.rfind("\r\n", 0), 0u) << out;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Outputs, FrontEndRedirected,
    ::testing::Values(
        RedirectedCase{"divide_prompt_to_a_file", "divide-prompt > OUT",
                       "BIG.DAT     C:\\DATA" "                  4           1\r", "\r\n"},
        // A command file assigned to CON is written to standard output.
        RedirectedCase{"command_file_on_con", "divide-prompt DIV2=CON > OUT",
                       "BIG.DAT     C:\\DATA" "                  4           1\r",
                       "\r\nECHO OFF\rSYSDV5 INFILE1=BIG.DAT     .\r"},
        // The job's results alone: the form, its start-up line and the
        // prompts stay on the terminal.
        RedirectedCase{"divide_job_through_tee", "divide-job | tee OUT",
                       "BIG.DAT     C:\\DATA" "                  4           1\r",
                       "FILSEC1.DAT written to A: and verified"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// divide-job FILE with its outputs in files: the prompt is still on the
// terminal (on standard error, or on the terminal itself when standard
// error is a file too), and standard output holds the results alone.
TEST(JobInATerminal, ThePromptReachesTheOperatorWhateverTheOutputsAre) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  for (const char* redirections : {"> OUT", "> OUT 2> ERR"}) {
    e2e::Scratch dir;
    dir.write("BIG.DAT", std::string(1000, 'b'));
    dir.make_dir("A");
    TmuxSession session("DOS_DRIVE_A=A divide-job BIG.DAT " + std::string(redirections), dir);
    ASSERT_TRUE(session.wait_for("Insert diskette 1 of 1 in drive A: and press Enter")) << redirections;
    session.key("Enter");
    EXPECT_EQ(session.wait_for_exit(), 0) << session.screen();
    const std::string out = dir.read("OUT");
    EXPECT_NE(out.find("FILSEC1.DAT written to A: and verified"), std::string::npos) << out;
    EXPECT_EQ(out.find("Insert diskette"), std::string::npos) << out;
    EXPECT_EQ(dir.read("ERR").find("Insert diskette"), std::string::npos) << redirections;
    EXPECT_EQ(session.screen().find("written to A:"), std::string::npos) << session.screen();
  }
}

// TERM=dumb (an editor's shell buffer) or no TERM: the terminal cannot be
// addressed, so the screens come as lines, with a note why; the keys are
// still taken one at a time, and shown as they are typed.
TEST(FrontEndTerminal, DumbTerminalGetsLinesAndANote) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  for (const char* term : {"TERM=dumb", "-u TERM"}) {
    e2e::Scratch dir;
    TmuxSession session(std::string("env ") + term + " divide-prompt", dir);
    ASSERT_TRUE(session.wait_for("Tab next  Shift-Tab back")) << session.screen();
    session.key("BTab");
    session.type("98");
    session.key("BSpace");
    session.type("9");
    // The keys are echoed as typed (the terminal's own echo is off): the
    // move to another field as a blank, Backspace taking back the 8.
    EXPECT_TRUE(session.wait_for("\n 99\n")) << session.screen();
    session.key("Enter");
    EXPECT_EQ(session.wait_for_exit(), 0) << session.screen();
    const std::string history = session.history();
    const std::string note = std::string(term) == "TERM=dumb" ? "TERM is dumb: " : "TERM is not set: ";
    EXPECT_NE(history.find(note + "the screens are shown as lines of text\n DIVIDE-PROMPT"), std::string::npos)
        << history;
    EXPECT_EQ(session.screen_with_attributes().find("\x1b[7m"), std::string::npos) << "no attributes";
    EXPECT_EQ(dir.read("DIV2.DAT"), "CLS\r") << term;
  }
}

// The keypad's Enter is field exit while the form shows (the keypad in
// application mode), and the keypad is given back as it was at the end.
TEST(FrontEndTerminal, KeypadEnterIsFieldExit) {
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
  e2e::Scratch dir;
  TmuxSession session("divide-prompt", dir);
  ASSERT_TRUE(session.wait_for("DIVIDE A FILE INTO DISKETTE SECTIONS")) << session.screen();
  EXPECT_EQ(session.pane_format("#{keypad_flag}"), "1");
  session.type("BIG.DATXX");
  session.key("Left");
  session.key("Left");
  session.key("KPEnter");
  session.type("C:\\DATA");
  session.key("KPEnter");
  session.type("4");
  session.key("KPEnter");
  session.key("KP1");
  session.key("KPEnter");
  ASSERT_TRUE(session.wait_for("Option . . . . . . . . . . . :  01")) << session.screen();
  EXPECT_EQ(screen_row(session.screen(), 6), "   File name (name.ext) . . . . :  BIG.DAT") << session.screen();
  session.key("Enter");
  EXPECT_EQ(session.wait_for_exit(), 0) << session.screen();
  EXPECT_EQ(dir.read("DVPARM.DAT"), "BIG.DAT     C:\\DATA" + std::string(18, ' ') + "4" + std::string(11, ' ') + "1\r");
  EXPECT_EQ(session.pane_format("#{keypad_flag}"), "0");
}

}  // namespace
