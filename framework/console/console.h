// The console: the operator's screen and keyboard. One real implementation
// (console-posix.cc) serves a terminal and, in line mode, pipes; tests use
// the scripted double (scripted_console.h).
#pragma once

#include <memory>
#include <string_view>

#include "framework/console/key.h"
#include "framework/console/keypad.h"
#include "framework/console/screen_buffer.h"

namespace fw {

class Console {
 public:
  virtual ~Console() = default;

  // Waits for the next key. Returns kEndOfInput when standard input is over,
  // then at every later call. The attention key is not a key for the caller:
  // the console takes it out and remembers it (take_attention); a press
  // during the wait only ends the wait with kAttention, once per press, so
  // that a screen read can show its halt at once. Callers that do not act on
  // attention there simply wait again.
  // Throws Interrupted when SIGINT, SIGTERM or SIGHUP arrives meanwhile.
  virtual Key read_key() = 0;

  // True when the attention key was pressed since the last call (any number
  // of presses give one true); clears the request. Costs no system call.
  // Keys from a pipe or file are read at the key waits only, never beyond
  // the keys taken: a press there counts once a key wait has reached it.
  virtual bool take_attention() = 0;

  // True once SIGINT, SIGTERM or SIGHUP has arrived (no system call). The
  // driver checks this at every cycle start.
  virtual int pending_signal() = 0;

  virtual void bell() = 0;

  // Writes text to standard output as it stands (the start-up empty line and
  // the command-line messages).
  virtual void print(std::string_view text) = 0;

  // The halt display and the critical error prompt: a reason line in plain
  // words (host text as it stands) and rows 24 and 25, each row's text as
  // laid out from column 1 (at most 80 characters). Over a screen the rows
  // take the window's last two rows of the screen, the reason line the row
  // above them; where no screen has been shown they are written in place, in
  // the terminal's flow of lines; in line mode all three go to standard error
  // before the next key is awaited.
  virtual void show_prompt(std::string_view reason, std::string_view row24, std::string_view row25) = 0;
  // Removes the prompt again and puts the cursor back; the screen's rows
  // under it come back as they were. In the flow of lines, `answer` (when
  // given) takes the two rows' place and stays, under the reason line; with
  // no answer the reason line goes too.
  virtual void clear_prompt(std::string_view answer = {}) = 0;

  // A line for the operator on standard error, outside any screen: what a
  // run has to say beyond its halts.
  virtual void message(std::string_view line) = 0;

  // Shows a whole frame: the screen of a display file as the operator is to
  // see it (in line mode written to standard error before the next key is
  // awaited).
  virtual void show_screen(const ScreenBuffer& screen) = 0;
  // The field editor's echo of one keystroke: terminal mode draws what
  // changed; line mode shows nothing (the next show_screen tells all).
  virtual void echo_screen(const ScreenBuffer& screen) = 0;
  // At the close of a display file: the screen keeps its content, the cursor
  // goes to row 25, column 1.
  virtual void end_screen() = 0;
};

// The console of this process: terminal mode on the controlling terminal
// when standard input is a terminal and TERM names one that can be addressed
// (not unset, not "dumb"), whatever standard output is; line mode otherwise.
// Sets up the signal handlers and, when standard input is a terminal, the
// keyboard watcher; the terminal is restored when it is destroyed. keypad:
// how a program that shows screens finds its terminal's keypad controls;
// without it the keypad stays as the terminal has it.
std::unique_ptr<Console> make_process_console(KeypadLookup keypad = nullptr);

}  // namespace fw
