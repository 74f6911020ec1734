/*
 * Plays a console from a script: typed bytes are decoded into a queue that read_key empties, and
 * whatever the program shows is recorded in the order of the calls.
 */
#include "framework/console/scripted_console.h"

#include "framework/console/key_decoder.h"
#include "framework/unwind.h"

namespace fw {

namespace {
std::string trim_right(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}
}  // namespace

// Each call has its own decoder and finishes it, so a sequence cannot be split over two calls: an
// ESC at the end becomes an unknown key.
void ScriptedConsole::type(std::string_view key_bytes) {
  KeyDecoder decoder;
  for (char c : key_bytes) {
    decoder.feed(c);
    Key key;
    while (decoder.next(&key, /*more_may_come=*/true)) keys_.push_back(key);
  }
  Key key;
  while (decoder.next(&key, /*more_may_come=*/false)) keys_.push_back(key);
}

Key ScriptedConsole::read_key() {
  while (!keys_.empty()) {
    Key key = keys_.front();
    keys_.pop_front();
    // The press is returned as a key and also raises the flag, so the next take_attention reports
    // it.
    if (key.code == KeyCode::kAttention) attention_ = true;
    return key;
  }
  // Reached only when the typed keys are used up; each further read throws again.
  if (signal_at_end_ != 0) {
    signal_ = signal_at_end_;
    throw Interrupted{signal_};
  }
  return Key{KeyCode::kEndOfInput};
}

// Several presses count as one. With F1, F1, a, F1 queued, both leading presses go and the last
// stays until the a is read.
bool ScriptedConsole::take_attention() {
  // Keys typed ahead up to the next ordinary key may hold attention presses.
  while (!keys_.empty() && keys_.front().code == KeyCode::kAttention) {
    keys_.pop_front();
    attention_ = true;
  }
  bool pending = attention_;
  attention_ = false;
  return pending;
}

void ScriptedConsole::show_prompt(std::string_view reason, std::string_view row24, std::string_view row25) {
  reasons_.emplace_back(reason);
  log_.push_back("24|" + trim_right(row24));
  log_.push_back("25|" + trim_right(row25));
}

void ScriptedConsole::clear_prompt(std::string_view answer) {
  log_.push_back("<clear prompt>");
  // An empty answer leaves its mark in the log only.
  if (!answer.empty()) answers_.emplace_back(answer);
}

void ScriptedConsole::show_screen(const ScreenBuffer& screen) {
  screens_.push_back(screen);
  log_.push_back("screen");
  // A screen thus adds 26 log entries, its heading and 25 rows, blank rows included.
  for (int row = 1; row <= kScreenRows; ++row) log_.push_back(trim_right(row_text(screen, row)));
}

std::string row_text(const ScreenBuffer& screen, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) text += static_cast<char>(screen.at(row, column).ch);
  return text;
}

}  // namespace fw
