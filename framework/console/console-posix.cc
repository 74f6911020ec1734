#include <unistd.h>

#include <memory>
#include <string>

#include "framework/console/process_console-posix.h"
#include "framework/console/process_signals-posix.h"
#include "framework/console/terminal-posix.h"
#include "framework/unwind.h"

namespace fw {

WatchedConsole::WatchedConsole(bool keyboard_is_terminal) {
  if (keyboard_is_terminal) terminal::enter_raw_mode(STDIN_FILENO);
  watcher_ = std::make_unique<KeyboardWatcher>(STDIN_FILENO, keyboard_is_terminal);
}

WatchedConsole::~WatchedConsole() { shut_down(); }

void WatchedConsole::shut_down() {
  watcher_.reset();
  terminal::restore();
}

Key WatchedConsole::read_key() {
  before_wait();
  for (;;) {
    Key key;
    switch (watcher_->wait(&key)) {
      case KeyboardWatcher::Event::kSignal:
        throw Interrupted{process_signals::pending()};
      case KeyboardWatcher::Event::kResize:
        window_changed();
        break;
      case KeyboardWatcher::Event::kKey:
        return key;
      case KeyboardWatcher::Event::kAttention:
        return Key{KeyCode::kAttention};
      case KeyboardWatcher::Event::kEndOfInput:
        return Key{KeyCode::kEndOfInput};
    }
  }
}

int WatchedConsole::pending_signal() { return process_signals::pending(); }

void WatchedConsole::print(std::string_view text) { terminal::write_all(STDOUT_FILENO, text); }

void WatchedConsole::message(std::string_view line) {
  std::string text(line);
  text += '\n';
  terminal::write_all(STDERR_FILENO, text);
}

std::unique_ptr<Console> make_process_console() {
  if (terminal::is_terminal(STDIN_FILENO) && terminal::is_terminal(STDOUT_FILENO))
    return std::make_unique<TerminalConsole>();
  return std::make_unique<LineConsole>();
}

}  // namespace fw
