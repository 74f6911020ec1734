#include "framework/console/process_signals-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace fw::process_signals {

namespace {

// What the process has exactly once: its signal dispositions.
std::atomic<int> g_pending_signal{0};
std::atomic<bool> g_resized{false};
int g_wake_pipe[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers need lock-free atomics");

void wake() {
  const int saved_errno = errno;
  char byte = 's';
  // A full pipe already holds a wake-up; nothing is lost by dropping this one.
  [[maybe_unused]] ssize_t written = write(g_wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

void on_terminating_signal(int signal_number) {
  int none = 0;
  g_pending_signal.compare_exchange_strong(none, signal_number);
  wake();
}

void on_window_change(int) {
  g_resized.store(true);
  wake();
}

void handle(int signal_number, void (*handler)(int), bool unless_ignored) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction previous = {};
  sigaction(signal_number, nullptr, &previous);
  if (unless_ignored && previous.sa_handler == SIG_IGN) return;
  sigaction(signal_number, &action, nullptr);
}

void make_wake_pipe() {
  if (pipe(g_wake_pipe) != 0) return;
  for (int fd : g_wake_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

}  // namespace

void install() {
  static std::once_flag once;
  std::call_once(once, [] {
    make_wake_pipe();
    signal(SIGPIPE, SIG_IGN);
    handle(SIGINT, on_terminating_signal, true);
    handle(SIGTERM, on_terminating_signal, true);
    handle(SIGHUP, on_terminating_signal, true);
    handle(SIGWINCH, on_window_change, false);
  });
}

int pending() { return g_pending_signal.load(std::memory_order_relaxed); }

bool take_resize() { return g_resized.exchange(false); }

int wake_fd() { return g_wake_pipe[0]; }

void drain() {
  char buffer[64];
  while (read(g_wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace fw::process_signals
