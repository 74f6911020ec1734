// A console for tests: keys come from a script, and everything shown is
// recorded as text, in order, so a test can read back what the operator saw.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "framework/console/console.h"

namespace fw {

class ScriptedConsole : public Console {
 public:
  ScriptedConsole() = default;
  // Keys given as the bytes a pipe would carry (decoded as the real console does).
  explicit ScriptedConsole(std::string_view key_bytes) { type(key_bytes); }

  void type(std::string_view key_bytes);
  void push(Key key) { keys_.push_back(key); }
  // The attention key pressed before the next key is read (or now).
  void press_attention() { attention_ = true; }
  // A signal that arrives when the script runs out of keys.
  void raise_signal_when_keys_run_out(int signal_number) { signal_at_end_ = signal_number; }
  void raise_signal(int signal_number) { signal_ = signal_number; }

  Key read_key() override;
  bool take_attention() override;
  int pending_signal() override { return signal_; }
  void bell() override {
    log_.push_back("<bell>");
    ++bells_;
  }
  void print(std::string_view text) override { stdout_text_ += text; }
  void message(std::string_view line) override { messages_.emplace_back(line); }
  void show_prompt(std::string_view reason, std::string_view row24, std::string_view row25) override;
  void clear_prompt(std::string_view answer) override;
  void show_screen(const ScreenBuffer& screen) override;
  void echo_screen(const ScreenBuffer& screen) override {
    last_echo_ = screen;
    ++echoes_;
  }
  const ScreenBuffer& last_echo() const { return last_echo_; }
  int echoes() const { return echoes_; }
  void end_screen() override { log_.push_back("<end screen>"); }

  // Everything shown, one entry per event: prompt rows (trailing blanks cut)
  // as "24|..." and "25|...", screens as "screen" and their 25 rows.
  const std::vector<std::string>& log() const { return log_; }
  const std::vector<ScreenBuffer>& screens() const { return screens_; }
  // The reason line of every prompt, and the answer lines, in order.
  const std::vector<std::string>& reasons() const { return reasons_; }
  const std::vector<std::string>& answers() const { return answers_; }
  // The lines given to message().
  const std::vector<std::string>& messages() const { return messages_; }
  const std::string& stdout_text() const { return stdout_text_; }
  int bells() const { return bells_; }
  size_t keys_left() const { return keys_.size(); }

 private:
  std::deque<Key> keys_;
  std::vector<std::string> log_;
  std::vector<ScreenBuffer> screens_;
  std::vector<std::string> reasons_;
  std::vector<std::string> answers_;
  std::vector<std::string> messages_;
  std::string stdout_text_;
  bool attention_ = false;
  int signal_ = 0;
  int signal_at_end_ = 0;
  int bells_ = 0;
  ScreenBuffer last_echo_;
  int echoes_ = 0;
};

// The 80 characters of a screen row as text (bytes as they stand).
std::string row_text(const ScreenBuffer& screen, int row);

}  // namespace fw
