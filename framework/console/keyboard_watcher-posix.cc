#include "framework/console/keyboard_watcher-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

#include "framework/console/process_signals-posix.h"

namespace fw {

namespace {
// How long a terminal may take to send the rest of an escape sequence.
constexpr int kEscapeWaitMilliseconds = 50;
// Without a stop pipe the reader looks at the stop request this often.
constexpr int kStopCheckMilliseconds = 100;
}  // namespace

KeyboardWatcher::KeyboardWatcher(int input_fd) : input_fd_(input_fd) {
  process_signals::install();
  if (pipe(stop_pipe_) == 0) {
    for (int fd : stop_pipe_) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  reader_ = std::thread([this] { run(); });
}

KeyboardWatcher::~KeyboardWatcher() {
  stop_requested_.store(true);
  // The reader only ever blocks in poll, which a byte in the stop pipe ends.
  // Should the byte not go in, closing the pipe's end ends the poll as well
  // (the other end hangs up), so that a finished program always ends.
  char byte = 'q';
  ssize_t written;
  do {
    written = write(stop_pipe_[1], &byte, 1);
  } while (written < 0 && errno == EINTR);
  if (written != 1 && stop_pipe_[1] >= 0) {
    close(stop_pipe_[1]);
    stop_pipe_[1] = -1;
  }
  reader_.join();
  for (int fd : stop_pipe_)
    if (fd >= 0) close(fd);
}

KeyboardWatcher::Event KeyboardWatcher::wait(Key* key) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (process_signals::pending() != 0) return Event::kSignal;
    if (process_signals::take_resize()) return Event::kResize;
    if (attention_unreported_.exchange(false, std::memory_order_relaxed)) return Event::kAttention;
    if (!keys_.empty()) {
      *key = keys_.front();
      keys_.pop_front();
      return Event::kKey;
    }
    if (input_ended_) return Event::kEndOfInput;
    const unsigned seen = wake_ups_;
    // The flag is looked at each second as well: a signal's wake-up byte
    // that never came cannot keep the wait going.
    changed_.wait_for(lock, std::chrono::seconds(1), [&] {
      return wake_ups_ != seen || !keys_.empty() || input_ended_ ||
             attention_unreported_.load(std::memory_order_relaxed) || process_signals::pending() != 0;
    });
  }
}

void KeyboardWatcher::run() {
  process_signals::block_in_this_thread();
  for (;;) {
    pollfd fds[3] = {
        {stop_pipe_[0], POLLIN, 0},
        {process_signals::wake_fd(), POLLIN, 0},
        {input_open_ ? input_fd_ : -1, POLLIN, 0},
    };
    const bool sequence_started = decoder_.has_pending();
    int timeout = sequence_started ? kEscapeWaitMilliseconds : stop_pipe_[0] < 0 ? kStopCheckMilliseconds : -1;
    int ready = poll(fds, 3, timeout);
    if (stop_requested_.load() || fds[0].revents != 0) return;
    if (ready < 0) {
      if (errno == EINTR) continue;
      end_input();
      return;
    }
    if (ready == 0) {
      if (!sequence_started) continue;
      // The terminal sent no more: what was started is complete (a lone ESC).
      decode(false);
      continue;
    }
    if (fds[1].revents != 0) {
      process_signals::drain();
      std::lock_guard<std::mutex> lock(mutex_);
      ++wake_ups_;
      changed_.notify_all();
    }
    if (fds[2].revents != 0) read_input();
  }
}

void KeyboardWatcher::read_input() {
  char buffer[256];
  ssize_t count = read(input_fd_, buffer, sizeof buffer);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (count <= 0) {
    end_input();
    return;
  }
  for (ssize_t i = 0; i < count; ++i) decoder_.feed(buffer[i]);
  decode(true);
}

void KeyboardWatcher::decode(bool more_may_come) {
  Key key;
  std::lock_guard<std::mutex> lock(mutex_);
  bool queued = false;
  while (decoder_.next(&key, more_may_come)) {
    if (key.code == KeyCode::kAttention) {
      raise_attention();
      queued = true;
      continue;
    }
    keys_.push_back(key);
    queued = true;
  }
  if (queued) changed_.notify_all();
}

void KeyboardWatcher::end_input() {
  decode(false);
  input_open_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  input_ended_ = true;
  changed_.notify_all();
}

}  // namespace fw
