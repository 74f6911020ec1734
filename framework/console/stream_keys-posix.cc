/*
 * Each pass of wait() looks for a signal, then a resize, then a decoded key, and reads one more
 * byte only when none is there.
 */
#include "framework/console/stream_keys-posix.h"

#include "framework/console/byte_wait-posix.h"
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
      // Of two attention presses and a key, the second press is dropped here and the key clears
      // the flag.
      if (repeated) continue;
      if (!attention) return Event::kKey;
      raise_attention();
      attention_unreported_.store(false, std::memory_order_relaxed);
      return Event::kAttention;
    }
    // Tested after the decoder, so keys it still holds come out before the end is told.
    if (!input_open_) return Event::kEndOfInput;
    read_byte();
  }
}

void StreamKeys::read_byte() {
  char byte;
  switch (wait_for_byte(input_fd_, &byte)) {
    case ByteWait::kByte: decoder_.feed(byte); break;
    case ByteWait::kEnded: input_open_ = false; break;
    case ByteWait::kSignal: break;  // wait() asks which
  }
}

}  // namespace fw
