#include "framework/console/terminal-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "framework/console/process_signals-posix.h"

namespace fw::terminal {

namespace {

// The terminal as it was before raw mode: the process has one.
struct termios g_saved_settings;
int g_raw_fd = -1;
std::atomic<bool> g_raw{false};
std::atomic<int> g_output_error{0};

void restore_at_exit() { restore(); }

}  // namespace

bool is_terminal(int fd) { return isatty(fd) == 1; }

void enter_raw_mode(int fd) {
  if (g_raw.load()) return;
  struct termios settings;
  if (tcgetattr(fd, &settings) != 0) return;
  g_saved_settings = settings;
  g_raw_fd = fd;

  settings.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  // IEXTEN off: Ctrl-O and Ctrl-V reach the program as keys.
  settings.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
  settings.c_lflag |= ISIG;
  // Ctrl-\ (core dump) and Ctrl-Z (stop) would leave the terminal raw
  // behind the program's back; only Ctrl-C stays a signal.
  settings.c_cc[VQUIT] = _POSIX_VDISABLE;
  settings.c_cc[VSUSP] = _POSIX_VDISABLE;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSADRAIN, &settings) != 0) return;

  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(restore_at_exit);
  }
  g_raw.store(true);
}

void restore() {
  if (!g_raw.exchange(false)) return;
  // Interrupted while the output drains (a signal ends the run): the
  // settings still go back, without waiting for the output.
  if (tcsetattr(g_raw_fd, TCSADRAIN, &g_saved_settings) != 0 && errno == EINTR)
    tcsetattr(g_raw_fd, TCSANOW, &g_saved_settings);
}

Size window_size(int fd) {
  struct winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return Size{};
  return Size{size.ws_row, size.ws_col};
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      // A terminal or pipe that takes nothing more cannot hold up the end
      // of a run that a signal ends.
      if (errno == EINTR && process_signals::pending() == 0) continue;
      // Cut short by the signal that ends the run: not a fault of the output.
      if (errno != EINTR) note_write_failure(fd, errno);
      return false;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace fw::terminal

namespace fw::terminal {

void note_write_failure(int fd, int error) {
  if (fd != STDOUT_FILENO) return;
  int none = 0;
  g_output_error.compare_exchange_strong(none, error != 0 ? error : EIO);
}

int standard_output_error() { return g_output_error.load(); }

int prompt_descriptor() {
  static const int fd = [] {
    if (is_terminal(STDOUT_FILENO) || is_terminal(STDERR_FILENO) || !is_terminal(STDIN_FILENO)) return STDERR_FILENO;
    const int terminal_fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return terminal_fd >= 0 ? terminal_fd : STDERR_FILENO;
  }();
  return fd;
}

}  // namespace fw::terminal
