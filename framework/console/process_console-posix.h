// The two ways the process console works. Both take keys from a terminal's
// keyboard watcher or, from a pipe or file, at the key waits; they differ in
// how they show things.
#pragma once

#include <memory>
#include <string>

#include "framework/console/console.h"
#include "framework/console/key_source-posix.h"

namespace fw {

// What both modes share: keys, attention, signals and plain output.
class WatchedConsole : public Console {
 public:
  // keyboard_is_terminal: standard input is a terminal, put into raw mode
  // for the console's lifetime and read by the keyboard watcher's thread.
  explicit WatchedConsole(bool keyboard_is_terminal);
  ~WatchedConsole() override;

  Key read_key() override;
  bool take_attention() override { return keys_->take_attention(); }
  int pending_signal() override;
  void print(std::string_view text) override;
  void message(std::string_view line) override;

 protected:
  // Called when the program is about to wait for a key.
  virtual void before_wait() {}
  virtual void window_changed() {}
  // Gives the terminal back; the derived destructor calls it after its last
  // output, and calling it again does nothing.
  void shut_down();

 private:
  std::unique_ptr<KeySource> keys_;
};

// Standard input and output are terminals: a 25 x 80 screen at the top-left.
class TerminalConsole : public WatchedConsole {
 public:
  TerminalConsole();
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
  // Brings the terminal up to wanted_: whole, or only what changed.
  void present(bool whole);
  void show_prompt_in_place(std::string_view reason, std::string_view row24, std::string_view row25);

  ScreenBuffer wanted_;       // what the operator is to see
  ScreenBuffer on_terminal_;  // what the terminal shows, while drawn_
  bool screen_shown_ = false;
  bool drawn_ = false;
  bool too_small_message_shown_ = false;
  bool prompt_over_screen_ = false;
  bool prompt_in_place_ = false;
  int cursor_row_before_prompt_ = 1;
  int cursor_column_before_prompt_ = 1;
  ScreenBuffer under_prompt_;  // the screen's rows before the prompt took them
  bool at_line_start_ = true;  // of what print wrote
  int reason_lines_ = 0;       // of the prompt in place
};

// Pipes, files, CI: what is shown goes to standard error as plain lines.
class LineConsole : public WatchedConsole {
 public:
  LineConsole();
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

  std::string to_show_;  // written to standard error before the next wait
};

}  // namespace fw
