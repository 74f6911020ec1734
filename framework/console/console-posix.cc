#include <unistd.h>

#include <memory>
#include <string>

#include "framework/console/process_console-posix.h"
#include "framework/console/keyboard_watcher-posix.h"
#include "framework/console/process_signals-posix.h"
#include "framework/console/stream_keys-posix.h"
#include "framework/console/terminal-posix.h"
#include "framework/unwind.h"

namespace fw {

WatchedConsole::WatchedConsole(bool keyboard_is_terminal) {
  if (keyboard_is_terminal) {
    terminal::enter_raw_mode(STDIN_FILENO);
    keys_ = std::make_unique<KeyboardWatcher>(STDIN_FILENO);
  } else {
    keys_ = std::make_unique<StreamKeys>(STDIN_FILENO);
  }
}

WatchedConsole::~WatchedConsole() { shut_down(); }

void WatchedConsole::shut_down() {
  keys_.reset();
  terminal::restore();
}

Key WatchedConsole::read_key() {
  before_wait();
  for (;;) {
    Key key;
    switch (keys_->wait(&key)) {
      case KeySource::Event::kSignal:
        throw Interrupted{process_signals::pending()};
      case KeySource::Event::kResize:
        window_changed();
        break;
      case KeySource::Event::kKey:
        if (!takes_key(key)) break;
        return key;
      case KeySource::Event::kAttention:
        return Key{KeyCode::kAttention};
      case KeySource::Event::kEndOfInput:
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
