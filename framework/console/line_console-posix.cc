#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "framework/console/frame.h"
#include "framework/console/process_console-posix.h"
#include "framework/console/terminal-posix.h"

namespace fw {

LineConsole::LineConsole(bool keys_from_terminal, std::string note)
    : WatchedConsole(keys_from_terminal ? STDIN_FILENO : -1), note_(std::move(note)) {
  if (keys_from_terminal) echo_fd_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

LineConsole::~LineConsole() {
  shut_down();
  if (echo_fd_ >= 0) close(echo_fd_);
}

// The terminal's own echo is off (the keys are read one at a time), so the
// operator would type blind: the console shows what the line will hold.
bool LineConsole::takes_key(const Key& key) {
  if (echo_fd_ < 0) return true;
  if (key.code == KeyCode::kChar) {
    terminal::write_all(echo_fd_, std::string_view(&key.ch, 1));
    ++echoed_;
  } else if (key.code == KeyCode::kBackspace && echoed_ > 0) {
    terminal::write_all(echo_fd_, "\b \b");
    --echoed_;
  } else if (key.code == KeyCode::kEnter) {
    terminal::write_all(echo_fd_, "\r\n");
    echoed_ = 0;
  } else if (key.code == KeyCode::kFieldAdvance || key.code == KeyCode::kFieldBack || key.code == KeyCode::kFieldExit) {
    // Another field: a blank between what was typed into each.
    terminal::write_all(echo_fd_, " ");
    echoed_ = 0;
  }
  return true;
}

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
