#include "framework/console/process_signals-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace fw::process_signals {

namespace {

// What the process has exactly once: its signal dispositions.
std::atomic<int> g_pending_signal{0};
std::atomic<bool> g_resized{false};
int g_wake_pipe[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "signal handlers need lock-free atomics");

// Once a run is to end, a wait that began just before the signal came (and
// so was not interrupted by it) must not last: the alarm interrupts every
// blocking call again each second until the process is gone.
constexpr unsigned kRewakeSeconds = 1;

void wake() {
  const int saved_errno = errno;
  char byte = 's';
  // A full pipe already holds a wake-up; nothing is lost by dropping this
  // one. Whatever else stops the byte, waiters look at the flag again at
  // the latest when the alarm interrupts them.
  while (write(g_wake_pipe[1], &byte, 1) < 0 && errno == EINTR) {
  }
  errno = saved_errno;
}

void on_terminating_signal(int signal_number) {
  int none = 0;
  g_pending_signal.compare_exchange_strong(none, signal_number);
  alarm(kRewakeSeconds);
  wake();
}

void on_alarm(int) {
  const int saved_errno = errno;
  if (g_pending_signal.load() != 0) alarm(kRewakeSeconds);
  errno = saved_errno;
}

void on_window_change(int) {
  g_resized.store(true);
  wake();
}

// Without SA_RESTART for the signals that end the run, an open, read or
// write that waits (a FIFO without its other end, a stalled pipe) returns
// with EINTR, and the file services look at the flag there.
void handle(int signal_number, void (*handler)(int), bool unless_ignored, bool restart) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = restart ? SA_RESTART : 0;
  if (unless_ignored) {
    struct sigaction previous = {};
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) return;
  }
  sigaction(signal_number, &action, nullptr);
}

void make_wake_pipe() {
  if (pipe2(g_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_wake_pipe[0] = g_wake_pipe[1] = -1;
}

}  // namespace

void install() {
  static const bool installed = [] {
    make_wake_pipe();
    signal(SIGPIPE, SIG_IGN);
    handle(SIGINT, on_terminating_signal, true, false);
    handle(SIGTERM, on_terminating_signal, true, false);
    handle(SIGHUP, on_terminating_signal, true, false);
    handle(SIGALRM, on_alarm, false, false);
    handle(SIGWINCH, on_window_change, false, true);
    return true;
  }();
  (void)installed;
}

int pending() { return g_pending_signal.load(std::memory_order_relaxed); }

void end_by_pending_signal() {
  const int signal_number = pending();
  if (signal_number == 0) return;
  alarm(0);
  signal(signal_number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

bool take_resize() { return g_resized.exchange(false); }

int wake_fd() { return g_wake_pipe[0]; }

void drain() {
  char buffer[64];
  for (;;) {
    const ssize_t count = read(g_wake_pipe[0], buffer, sizeof buffer);
    if (count > 0 || (count < 0 && errno == EINTR)) continue;
    return;
  }
}

void block_in_this_thread() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) sigaddset(&signals, signal_number);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace fw::process_signals
