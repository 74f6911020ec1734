// The two ways the process console works. Both take keys from a terminal's
// keyboard watcher or, from a pipe or file, at the key waits; they differ in
// how they show things.
#pragma once

#include <memory>
#include <string>

#include "framework/console/console.h"
#include "framework/console/key_source-posix.h"
#include "framework/console/terminal-posix.h"

namespace fw {

// What both modes share: keys, attention, signals and plain output.
class WatchedConsole : public Console {
 public:
  // keyboard_fd: a terminal, put into raw mode for the console's lifetime
  // and read by the keyboard watcher's thread; -1: the keys come from
  // standard input (a pipe or a file) at the key waits.
  explicit WatchedConsole(int keyboard_fd);
  ~WatchedConsole() override;

  Key read_key() override;
  bool take_attention() override { return keys_->take_attention(); }
  int pending_signal() override;
  void print(std::string_view text) override;
  void message(std::string_view line) override;

 protected:
  // Called when the program is about to wait for a key.
  virtual void before_wait() {}
  // False: the key is not for the program (the console has dealt with it).
  virtual bool takes_key(const Key&) { return true; }
  virtual void window_changed() {}
  // Gives the terminal back; the derived destructor calls it after its last
  // output, and calling it again does nothing.
  void shut_down();

 private:
  std::unique_ptr<KeySource> keys_;
};

// Standard input is a terminal: a 25 x 80 screen at the top-left of the
// controlling terminal, whatever standard output is (24 x 80 in a window of
// 24 lines, for a screen whose row 25 is empty). The keys come from there
// too; print still writes to standard output.
class TerminalConsole : public WatchedConsole {
 public:
  // terminal_fd: the controlling terminal, open for reading and writing;
  // the console closes it. keypad: the terminal's controls that put its
  // keypad into application mode and back (empty when it has none).
  TerminalConsole(int terminal_fd, KeypadControls keypad);
  ~TerminalConsole() override;

  void bell() override;
  void print(std::string_view text) override;
  void message(std::string_view line) override;
  void show_prompt(std::string_view reason, std::string_view row24, std::string_view row25) override;
  void clear_prompt(std::string_view answer) override;
  void show_screen(const ScreenBuffer& screen) override;
  void echo_screen(const ScreenBuffer& screen) override;
  void end_screen() override;

 private:
  void window_changed() override;
  bool takes_key(const Key& key) override;
  // Brings the terminal up to the frame and the prompt over it: whole, or
  // only what changed.
  void present(bool whole);
  // 24 when the frame's row 25 is empty, else 25.
  int rows_needed() const;
  ScreenBuffer composed(int rows) const;
  void keep_what_was_on_the_window(int rows);
  void show_prompt_in_place(std::string_view reason, std::string_view row24, std::string_view row25);
  void out(std::string_view text) const;
  void keypad_to_application_mode(bool on);

  const int terminal_fd_;
  const KeypadControls keypad_;
  const bool print_on_terminal_;  // standard output is a terminal: print moves the cursor
  bool keypad_on_ = false;
  ScreenBuffer frame_;            // the program's screen, as it is to stay
  ScreenBuffer on_terminal_;      // what the terminal shows, while drawn_
  int shown_rows_ = kScreenRows;  // the frame's rows that the window shows, while drawn_
  bool screen_shown_ = false;
  bool drawn_ = false;
  bool kept_ = false;  // the window's content went up into the scroll-back
  bool too_small_message_shown_ = false;
  bool prompt_over_screen_ = false;
  std::string prompt_reason_, prompt_row24_, prompt_row25_;
  bool prompt_in_place_ = false;
  bool at_line_start_ = true;  // of what print wrote
  int reason_lines_ = 0;       // of the prompt in place
};

// Pipes, files, CI, a terminal that cannot be addressed: what is shown goes
// to standard error as plain lines. Keys typed at a terminal (which the
// console reads one at a time, unechoed) are echoed by the console on the
// terminal itself: the characters, Backspace over what was echoed, and a
// line end at Enter.
class LineConsole : public WatchedConsole {
 public:
  // keys_from_terminal: standard input is a terminal (its keys are taken
  // one at a time); note: a line for standard error before the first thing
  // shown (why a terminal gets lines), or empty.
  explicit LineConsole(bool keys_from_terminal, std::string note = {});
  ~LineConsole() override;

  void bell() override {}
  void message(std::string_view line) override;
  void show_prompt(std::string_view reason, std::string_view row24, std::string_view row25) override;
  void clear_prompt(std::string_view) override {}
  void show_screen(const ScreenBuffer& screen) override;
  void echo_screen(const ScreenBuffer&) override {}
  void end_screen() override {}

 private:
  void before_wait() override;
  bool takes_key(const Key& key) override;

  std::string to_show_;  // written to standard error before the next wait
  std::string note_;     // put before to_show_ once
  int echo_fd_ = -1;     // the terminal the keys come from; -1: no echo
  int echoed_ = 0;       // characters echoed since the last line end
};

}  // namespace fw
