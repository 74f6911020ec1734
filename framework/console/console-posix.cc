/*
 * Chooses the process's console and supplies the key loop that watched consoles share. Standard
 * input and TERM decide between line mode and a terminal console; a WatchedConsole takes its keys
 * from a terminal or from a byte stream. Its read_key waits on that source and turns each event
 * into a key, a callback or an exception.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/console/keyboard_watcher-posix.h"
#include "framework/console/process_console-posix.h"
#include "framework/console/process_signals-posix.h"
#include "framework/console/stream_keys-posix.h"
#include "framework/console/terminal-posix.h"
#include "framework/unwind.h"

namespace fw {

WatchedConsole::WatchedConsole(int keyboard_fd) {
  if (keyboard_fd >= 0) {
    terminal::enter_raw_mode(keyboard_fd);
    keys_ = std::make_unique<KeyboardWatcher>(keyboard_fd);
  } else {
    keys_ = std::make_unique<StreamKeys>(STDIN_FILENO);
  }
}

WatchedConsole::~WatchedConsole() { shut_down(); }

// Drops the key source before the terminal modes are restored; afterwards keys_ is null, so
// read_key must not be called again. A second call, as from the destructor, finds no key source
// left to drop.
void WatchedConsole::shut_down() {
  keys_.reset();
  terminal::restore();
}

Key WatchedConsole::read_key() {
  before_wait();
  for (;;) {
    Key key;
    switch (keys_->wait(&key)) {
      case KeySource::Event::kSignal: throw Interrupted{process_signals::pending()};
      case KeySource::Event::kResize: window_changed(); break;
      case KeySource::Event::kKey:
        // The break leaves only the switch: a refused key is dropped and the wait resumes, without
        // another before_wait.
        if (!takes_key(key)) break;
        return key;
      case KeySource::Event::kAttention: return Key{KeyCode::kAttention};
      case KeySource::Event::kEndOfInput: return Key{KeyCode::kEndOfInput};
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

namespace {

// Why a terminal that cannot be addressed gets lines; empty when it can.
std::string line_mode_note() {
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') return "TERM is not set: the screens are shown as lines of text";
  if (std::string_view(name) == "dumb") return "TERM is dumb: the screens are shown as lines of text";
  return "";
}

}  // namespace

// The operator at a terminal sees the screens there and types there, while
// standard output (a log, a pipe to tee) keeps what is written to it.
std::unique_ptr<Console> make_process_console(KeypadLookup keypad) {
  // Tested before TERM, so piped input gets line mode with no note passed, even when TERM is unset
  // or dumb.
  if (!terminal::is_terminal(STDIN_FILENO)) return std::make_unique<LineConsole>(false);
  std::string note = line_mode_note();
  if (!note.empty()) return std::make_unique<LineConsole>(true, note);
  const int terminal_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal_fd < 0) return std::make_unique<LineConsole>(true);
  return std::make_unique<TerminalConsole>(terminal_fd, keypad ? keypad(terminal_fd) : KeypadControls{});
}

}  // namespace fw
