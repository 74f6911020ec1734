// The process console in a real terminal: console_probe runs in a tmux pane,
// keys come from send-keys and the pane's content from capture-pane.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto kPatience = std::chrono::seconds(30);

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string run(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    pclose(pipe);
  }
  return output;
}

bool tmux_available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A detached tmux server of its own, with one pane running a shell script.
// The script's files (the probe's log, stty's report) live in a scratch
// folder.
class Pane {
 public:
  Pane(int columns, int rows, const std::string& script) {
    char folder[] = "/tmp/console-terminal-XXXXXX";
    dir_ = mkdtemp(folder);
    static int sessions = 0;
    tmux_ =
        "env -u TMUX tmux -f /dev/null -L console-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
    // The script names the probe as $PROBE; its report of the terminal's
    // settings afterwards goes to the file "stty". The shell outlives a
    // Ctrl-C meant for the probe (a trapped signal is default again in
    // the probe).
    std::ofstream(dir_ / "script.sh") << "cd " << quoted(dir_) << "\ntrap : INT\n"
                                      << "PROBE="
                                      << quoted(std::string(CONSOLE_PROBE) + " --log=" + (dir_ / "log").string())
                                      << "\n"
                                      << script << "\nstty -a > stty\nsleep 300\n";
    run(tmux_ + " new-session -d -s probe -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
        quoted("sh " + (dir_ / "script.sh").string()));
  }
  ~Pane() {
    run(tmux_ + " kill-server");
    // The pane's shell, hung up by the server's end, may still be writing
    // its last file into the folder for a moment.
    std::error_code failed;
    for (int tries = 0; tries < 100; ++tries) {
      if (std::filesystem::remove_all(dir_, failed) != static_cast<std::uintmax_t>(-1) && !failed) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::string log() const { return read_file(dir_ / "log"); }
  std::string file(const std::string& name) const { return read_file(dir_ / name); }

  std::vector<std::string> lines(bool with_escapes = false) const {
    std::stringstream text(run(tmux_ + " capture-pane -p " + (with_escapes ? "-e " : "") + "-t probe"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
  std::string line(int row) const {  // 1-based
    auto all = lines();
    return row <= static_cast<int>(all.size()) ? all[row - 1] : "";
  }
  std::string text() const { return run(tmux_ + " capture-pane -p -t probe"); }
  // The scroll-back above the window as well.
  std::string history() const { return run(tmux_ + " capture-pane -p -S -100 -E -1 -t probe"); }
  // 1-based row and column, as the screen counts.
  std::pair<int, int> cursor() const {
    std::stringstream text(run(tmux_ + " display-message -p -t probe '#{cursor_y} #{cursor_x}'"));
    int row = -1, column = -1;
    text >> row >> column;
    return {row + 1, column + 1};
  }
  void keys(const std::string& keys) const { run(tmux_ + " send-keys -t probe " + keys); }
  void resize(int columns, int rows) const {
    run(tmux_ + " resize-window -t probe -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  // Polls until the condition holds; false if it never does.
  static bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  bool log_has(const std::string& text) const {
    return eventually([&] { return log().find(text) != std::string::npos; });
  }

 private:
  std::filesystem::path dir_;
  std::string tmux_;
};

// stty -a shows "echo" and "-echo": a setting counts as on when the word
// stands alone.
bool setting_on(const std::string& stty, const std::string& setting) {
  std::stringstream words(stty);
  for (std::string word; words >> word;) {
    if (!word.empty() && word.back() == ';') word.pop_back();
    if (word == setting) return true;
  }
  return false;
}

void expect_terminal_restored(const Pane& pane) {
  ASSERT_TRUE(Pane::eventually([&] { return pane.file("stty").find("icanon") != std::string::npos; }));
  const std::string stty = pane.file("stty");
  for (const char* setting : {"icanon", "echo", "isig", "ixon", "icrnl", "iexten"})
    EXPECT_TRUE(setting_on(stty, setting)) << setting << " in\n" << stty;
  EXPECT_NE(stty.find("susp = ^Z"), std::string::npos) << stty;
}

const std::string kSampleFirstLine = "HELLO" + std::string(70, ' ') + "RIGHT";

#define SKIP_WITHOUT_TMUX() \
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed"

TEST(TerminalConsole, ScreenAtTheTopLeftWithCursorAttributesAndEcho) {
  SKIP_WITHOUT_TMUX();
  Pane pane(80, 25, "echo 'left by the shell'\n$PROBE screen:sample key echo:typed key end-screen");
  ASSERT_TRUE(pane.log_has("waiting\n"));
  ASSERT_TRUE(Pane::eventually([&] { return pane.line(1) == kSampleFirstLine; })) << pane.text();
  EXPECT_EQ(pane.line(10), std::string(29, ' ') + "WORLD");
  EXPECT_EQ(pane.line(12), "");  // non-display
  EXPECT_EQ(pane.line(25), "LAST");
  EXPECT_EQ(pane.text().find("left by the shell"), std::string::npos);
  EXPECT_EQ(pane.cursor(), std::make_pair(5, 7));
  EXPECT_NE(pane.lines(/*with_escapes=*/true)[9].find("\x1b[7mWORLD"), std::string::npos);

  pane.keys("x");
  ASSERT_TRUE(pane.log_has("key Char x\nwaiting\n")) << pane.log();
  ASSERT_TRUE(Pane::eventually([&] { return pane.cursor() == std::make_pair(5, 8); }));
  EXPECT_EQ(pane.line(5), "      X");  // the keyed character is not echoed by the terminal
  EXPECT_EQ(pane.line(1), kSampleFirstLine);

  pane.keys("y");
  ASSERT_TRUE(pane.log_has("done\n")) << pane.log();
  expect_terminal_restored(pane);
  // The screen keeps its content; the cursor went to row 25, column 1.
  EXPECT_EQ(pane.line(1), kSampleFirstLine);
  EXPECT_EQ(pane.cursor(), std::make_pair(25, 1));
}

TEST(TerminalConsole, TooSmallWindowGetsAMessageAndTheScreenOnceLargeEnough) {
  SKIP_WITHOUT_TMUX();
  Pane pane(60, 20, "$PROBE screen:sample key");
  ASSERT_TRUE(Pane::eventually([&] { return pane.text().find("at least 80 columns") != std::string::npos; }))
      << pane.text();
  EXPECT_EQ(pane.text().find("HELLO"), std::string::npos);

  pane.resize(80, 25);
  ASSERT_TRUE(Pane::eventually([&] { return pane.line(1) == kSampleFirstLine; })) << pane.text();
  EXPECT_EQ(pane.line(25), "LAST");
  EXPECT_EQ(pane.text().find("at least 80 columns"), std::string::npos);
  EXPECT_EQ(pane.cursor(), std::make_pair(5, 7));

  // Ctrl-C: the read is interrupted, the run unwinds and gives the terminal back.
  pane.keys("C-c");
  ASSERT_TRUE(pane.log_has("interrupted 2\n")) << pane.log();
  expect_terminal_restored(pane);
}

// A batch program's halt in the flow of lines: the reason line and the two
// rows; after the answer the rows give way to one line that records it, and
// both stay in the scroll-back. A prompt without an answer (the critical
// error prompt) goes away whole.
TEST(TerminalConsole, PromptWithoutAScreenStandsInPlaceAndLeavesItsAnswer) {
  SKIP_WITHOUT_TMUX();
  Pane pane(80, 25,
            "echo 'before'\n"
            "$PROBE 'print:\\r\\n' 'prompt:INFILE1 is /tmp/x: why|          HALT EXIT #: 31|"
            "          2 - CONTROLLED ABORT  3 - ABORT' key 'clear-prompt:halt 31 on INFILE1 answered 3 - ABORT' "
            "'prompt:DEVICE|CRITICAL|' key clear-prompt 'print:after\\r\\n'");
  ASSERT_TRUE(Pane::eventually([&] { return pane.line(5) == "          2 - CONTROLLED ABORT  3 - ABORT"; }))
      << pane.text();
  EXPECT_EQ(pane.line(1), "before");
  EXPECT_EQ(pane.line(2), "");
  EXPECT_EQ(pane.line(3), "INFILE1 is /tmp/x: why");
  EXPECT_EQ(pane.line(4), "          HALT EXIT #: 31");

  pane.keys("3");
  ASSERT_TRUE(Pane::eventually([&] { return pane.line(6) == "CRITICAL"; })) << pane.text();
  EXPECT_EQ(pane.line(3), "INFILE1 is /tmp/x: why");
  EXPECT_EQ(pane.line(4), "halt 31 on INFILE1 answered 3 - ABORT");
  EXPECT_EQ(pane.line(5), "DEVICE");
  pane.keys("r");
  ASSERT_TRUE(pane.log_has("done\n")) << pane.log();
  expect_terminal_restored(pane);
  EXPECT_EQ(pane.line(4), "halt 31 on INFILE1 answered 3 - ABORT");
  EXPECT_EQ(pane.line(5), "after");
  EXPECT_EQ(pane.text().find("HALT"), std::string::npos) << pane.text();
  EXPECT_EQ(pane.text().find("CRITICAL"), std::string::npos) << pane.text();
}

// A screen that leaves row 25 empty fits a window of 24 lines; the prompt
// then takes its rows 23 and 24, the reason line row 22, and they come back
// afterwards. What the window showed before is in the scroll-back.
TEST(TerminalConsole, ScreenWithoutRow25FitsA24LineWindow) {
  SKIP_WITHOUT_TMUX();
  Pane pane(80, 24,
            "echo 'left by the shell'\n"
            "$PROBE screen:short 'prompt:WHY|          HALT EXIT #: 99|          0 - CONTINUE' key clear-prompt "
            "key");
  ASSERT_TRUE(Pane::eventually([&] { return pane.line(24) == "          0 - CONTINUE"; })) << pane.text();
  EXPECT_EQ(pane.line(1), kSampleFirstLine);
  EXPECT_EQ(pane.line(10), std::string(29, ' ') + "WORLD");
  EXPECT_EQ(pane.line(22), "WHY");
  EXPECT_EQ(pane.line(23), "          HALT EXIT #: 99");
  EXPECT_EQ(pane.cursor().first, 24);
  EXPECT_EQ(pane.text().find("left by the shell"), std::string::npos) << pane.text();
  EXPECT_NE(pane.history().find("left by the shell"), std::string::npos) << pane.history();

  pane.keys("0");
  ASSERT_TRUE(Pane::eventually([&] { return pane.line(23) == "KEYS"; })) << pane.text();
  EXPECT_EQ(pane.line(22), "");
  EXPECT_EQ(pane.line(24), "");
  EXPECT_EQ(pane.cursor(), std::make_pair(5, 7));
  pane.keys("Enter");
  ASSERT_TRUE(pane.log_has("key Enter\ndone\n")) << pane.log();
}

// A reason line longer than a row starts higher up and runs on.
TEST(TerminalConsole, LongReasonLineOverAScreenRunsOnIntoTheNextRow) {
  SKIP_WITHOUT_TMUX();
  const std::string reason = "DVPARM is /" + std::string(75, 'd') + "/DVPARM.DAT: a record cannot be written";
  Pane pane(80, 25,
            "$PROBE screen:sample 'prompt:" + reason + "|          HALT EXIT #: 34|          0 - CONTINUE' key");
  ASSERT_TRUE(Pane::eventually([&] { return pane.line(25) == "          0 - CONTINUE"; })) << pane.text();
  EXPECT_EQ(pane.line(22) + pane.line(23), reason) << pane.text();
  pane.keys("0");
  ASSERT_TRUE(pane.log_has("done\n")) << pane.log();
}

// A screen that uses row 25 asks for a larger window; meanwhile typing is
// dropped (with the bell), Ctrl-D still ends the input.
TEST(TerminalConsole, KeysTypedWhileTheWindowIsTooSmallAreDropped) {
  SKIP_WITHOUT_TMUX();
  Pane pane(80, 24, "$PROBE screen:sample key key");
  ASSERT_TRUE(Pane::eventually([&] {
    return pane.text().find("at least 80 columns wide and 25 lines high") != std::string::npos;
  })) << pane.text();
  pane.keys("x C-d");
  ASSERT_TRUE(pane.log_has("key EndOfKeyboard\n")) << pane.log();
  pane.resize(80, 25);
  ASSERT_TRUE(Pane::eventually([&] { return pane.line(25) == "LAST"; })) << pane.text();
  pane.keys("y");
  ASSERT_TRUE(pane.log_has("done\n")) << pane.log();
  EXPECT_EQ(pane.log(), "waiting\nkey EndOfKeyboard\nwaiting\nkey Char y\ndone\n");
}

// The reason line takes row 23; afterwards the rows under the prompt are
// the screen's again.
TEST(TerminalConsole, PromptOverAScreenTakesTheLastRowsAndGivesThemBack) {
  SKIP_WITHOUT_TMUX();
  Pane pane(80, 25,
            "$PROBE screen:sample 'prompt:WHY IT HALTED|          HALT EXIT #: 99|          0 - CONTINUE   ' "
            "key clear-prompt key");
  ASSERT_TRUE(Pane::eventually([&] { return pane.line(25) == "          0 - CONTINUE"; })) << pane.text();
  EXPECT_EQ(pane.line(24), "          HALT EXIT #: 99");
  EXPECT_EQ(pane.line(23), "WHY IT HALTED");
  EXPECT_EQ(pane.line(1), kSampleFirstLine);
  EXPECT_EQ(pane.cursor().first, 25);

  pane.keys("0");
  ASSERT_TRUE(pane.log_has("key Char 0\nwaiting\n")) << pane.log();
  ASSERT_TRUE(Pane::eventually([&] { return pane.line(25) == "LAST"; })) << pane.text();
  EXPECT_EQ(pane.line(24), "");
  EXPECT_EQ(pane.line(23), "");
  EXPECT_EQ(pane.line(10), std::string(29, ' ') + "WORLD");
  EXPECT_EQ(pane.cursor(), std::make_pair(5, 7));
  pane.keys("Enter");
  ASSERT_TRUE(pane.log_has("key Enter\ndone\n")) << pane.log();
}

// Output to a file, keys from the terminal: the console is the terminal's
// all the same, and its keyboard gives the keys one at a time, unechoed.
TEST(TerminalConsole, KeyboardInLineModeGivesKeysOneAtATimeUnechoed) {
  SKIP_WITHOUT_TMUX();
  Pane pane(80, 25, "$PROBE 'prompt:HALT|CHOICE' key key key key key attention > out");
  ASSERT_TRUE(Pane::eventually([&] { return pane.text().find("CHOICE") != std::string::npos; })) << pane.text();
  pane.keys("q");
  ASSERT_TRUE(pane.log_has("key Char q\n")) << pane.log();
  // A lone Esc is complete once the terminal sends nothing more.
  pane.keys("Escape");
  ASSERT_TRUE(pane.log_has("key Unknown\n")) << pane.log();
  pane.keys("C-o");
  ASSERT_TRUE(pane.log_has("key PrintHost\n")) << pane.log();
  // F1 during a wait ends it (so a screen read can halt at once) and stays
  // remembered for the next attention check.
  pane.keys("F1");
  ASSERT_TRUE(pane.log_has("key Attention\n")) << pane.log();
  pane.keys("C-d");
  ASSERT_TRUE(pane.log_has("done\n")) << pane.log();
  EXPECT_EQ(pane.log(),
            "waiting\nkey Char q\nwaiting\nkey Unknown\nwaiting\nkey PrintHost\nwaiting\nkey Attention\n"
            "waiting\nkey EndOfKeyboard\nattention yes\ndone\n");
  expect_terminal_restored(pane);
  EXPECT_EQ(pane.text().find('q'), std::string::npos) << pane.text();
}

}  // namespace
