// Reads standard input on a thread of its own, so that the attention key is
// noticed while the program is busy. Every other key waits in order for the
// main thread; the attention key only raises a flag.
//
// From a keyboard the flag goes up when the key is pressed, whatever was
// typed ahead. From a pipe or file, where all input may arrive at once, it
// goes up when the keys before it in the stream have been read: a script of
// keys then means the same however its bytes come in.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "framework/console/key.h"
#include "framework/console/key_decoder.h"

namespace fw {

class KeyboardWatcher {
 public:
  // from_keyboard: the input is a terminal, where a lone ESC is the Esc key
  // when no more bytes follow within a moment.
  KeyboardWatcher(int input_fd, bool from_keyboard);
  ~KeyboardWatcher();
  KeyboardWatcher(const KeyboardWatcher&) = delete;
  KeyboardWatcher& operator=(const KeyboardWatcher&) = delete;

  enum class Event { kKey, kEndOfInput, kSignal, kResize, kAttention };
  // Waits for the next event: a terminating signal comes first, then a
  // change of window size, then an attention press not yet reported (once
  // per press; the flag itself stays up for take_attention), then the
  // queued keys in order; once the input is over and the queue empty,
  // kEndOfInput every time.
  Event wait(Key* key);

  // True when the attention key was pressed since the last call.
  // A request taken here needs no wake-up any more.
  bool take_attention() {
    attention_unreported_.store(false, std::memory_order_relaxed);
    return attention_.exchange(false, std::memory_order_relaxed);
  }

 private:
  void run();
  void read_input();
  void decode(bool more_may_come);
  void end_input();
  // Raises the flag for attention presses that have come to the front of
  // the queue (input in stream order). Called with mutex_ held.
  void raise_attention();
  void take_attention_from_front();

  const int input_fd_;
  const bool from_keyboard_;
  int stop_pipe_[2] = {-1, -1};
  std::atomic<bool> stop_requested_{false};
  KeyDecoder decoder_;  // the reader thread's alone
  bool input_open_ = true;  // the reader thread's alone

  std::atomic<bool> attention_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Key> keys_;  // kAttention only in stream order
  bool input_ended_ = false;
  std::atomic<bool> attention_unreported_{false};  // wakes a waiter for each press
  unsigned wake_ups_ = 0;  // counts signal wake-ups, so a waiter sees each

  std::thread reader_;
};

}  // namespace fw
