/*
 * Gathers prompts and screens as plain text and writes them to standard error in one go, just
 * before a key is waited for or a message is printed.
 */
#include <unistd.h>

#include <utility>

#include "framework/console/frame.h"
#include "framework/console/process_console-posix.h"
#include "framework/console/terminal-posix.h"

namespace fw {

LineConsole::LineConsole(bool keys_from_terminal, std::string note)
    : WatchedConsole(keys_from_terminal ? STDIN_FILENO : -1), note_(std::move(note)) {}

LineConsole::~LineConsole() { shut_down(); }

void LineConsole::show_prompt(std::string_view reason, std::string_view row24, std::string_view row25) {
  if (!reason.empty()) {
    to_show_ += reason;
    to_show_ += '\n';
  }
  // Cut to 80 characters first; a shorter or empty row passes through as it is.
  to_show_ += plain_line(row24.substr(0, kScreenColumns));
  to_show_ += plain_line(row25.substr(0, kScreenColumns));
}

void LineConsole::show_screen(const ScreenBuffer& screen) { to_show_ += plain_screen(screen); }

// In the order of everything else shown on standard error.
void LineConsole::message(std::string_view line) {
  before_wait();
  WatchedConsole::message(line);
}

void LineConsole::before_wait() {
  // Leaving before the note is touched saves it for the first time that there is something to
  // show.
  if (to_show_.empty()) return;
  if (!note_.empty()) {
    to_show_.insert(0, note_ + "\n");
    note_.clear();
  }
  terminal::write_all(STDERR_FILENO, to_show_);
  to_show_.clear();
}

}  // namespace fw
