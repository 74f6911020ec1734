#include "framework/console/stream_keys-posix.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "framework/console/process_signals-posix.h"

namespace fw {

StreamKeys::StreamKeys(int input_fd) : input_fd_(input_fd) { process_signals::install(); }

KeySource::Event StreamKeys::wait(Key* key) {
  for (;;) {
    if (process_signals::pending() != 0) return Event::kSignal;
    if (process_signals::take_resize()) return Event::kResize;
    if (decoder_.next(key, input_open_)) {
      const bool attention = key->code == KeyCode::kAttention;
      const bool repeated = attention && last_was_attention_;
      last_was_attention_ = attention;
      if (repeated) continue;
      if (!attention) return Event::kKey;
      raise_attention();
      attention_unreported_.store(false, std::memory_order_relaxed);
      return Event::kAttention;
    }
    if (!input_open_) return Event::kEndOfInput;
    read_byte();
  }
}

void StreamKeys::read_byte() {
  // poll, not a bare read: a signal that comes just before the wait still
  // ends it through the wake-up pipe, whether or not reads restart.
  pollfd fds[2] = {{input_fd_, POLLIN, 0}, {process_signals::wake_fd(), POLLIN, 0}};
  if (poll(fds, 2, -1) < 0) {
    if (errno != EINTR && errno != EAGAIN) input_open_ = false;
    return;
  }
  if (fds[1].revents != 0) process_signals::drain();
  if (fds[0].revents == 0) return;
  // One byte at a time: what follows the last key belongs to whoever reads
  // the input next.
  char byte;
  const ssize_t count = read(input_fd_, &byte, 1);
  if (count == 1) {
    decoder_.feed(byte);
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    input_open_ = false;
  }
}

}  // namespace fw
