// Where the process console's keys come from: the keyboard watcher's thread
// when standard input is a terminal (keyboard_watcher-posix.h), the key
// waits themselves when it is a pipe or a file (stream_keys-posix.h).
#pragma once

#include <atomic>

#include "framework/console/key.h"

namespace fw {

class KeySource {
 public:
  virtual ~KeySource() = default;

  enum class Event { kKey, kEndOfInput, kSignal, kResize, kAttention };
  // Waits for the next event: a terminating signal comes first, then a
  // change of window size, then an attention press not yet reported (once
  // per press; the flag itself stays up for take_attention), then the keys
  // in order; once the input is over, kEndOfInput every time.
  virtual Event wait(Key* key) = 0;

  // True when the attention key was pressed since the last call. Asked at
  // every cycle start, so no system call and no virtual call.
  bool take_attention() {
    attention_unreported_.store(false, std::memory_order_relaxed);
    return attention_.exchange(false, std::memory_order_relaxed);
  }

 protected:
  void raise_attention() {
    attention_.store(true, std::memory_order_relaxed);
    attention_unreported_.store(true, std::memory_order_relaxed);
  }

  std::atomic<bool> attention_{false};
  std::atomic<bool> attention_unreported_{false};  // wakes a waiter for each press
};

}  // namespace fw
