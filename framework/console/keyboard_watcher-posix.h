// Reads a terminal on a thread of its own, so that the attention key is
// noticed while the program is busy. Every other key waits in order for the
// main thread; the attention key only raises a flag, when it is pressed,
// whatever was typed ahead. (A pipe or a file has no operator to press it
// meanwhile: its keys are read at the key waits, stream_keys-posix.h.)
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "framework/console/key.h"
#include "framework/console/key_decoder.h"
#include "framework/console/key_source-posix.h"

namespace fw {

class KeyboardWatcher : public KeySource {
 public:
  // input_fd is a terminal, where a lone ESC is the Esc key when no more
  // bytes follow within a moment.
  explicit KeyboardWatcher(int input_fd);
  ~KeyboardWatcher() override;
  KeyboardWatcher(const KeyboardWatcher&) = delete;
  KeyboardWatcher& operator=(const KeyboardWatcher&) = delete;

  // The keys come from the queue that the thread fills; a request taken
  // by take_attention needs no wake-up any more.
  Event wait(Key* key) override;

 private:
  void run();
  void read_input();
  void decode(bool more_may_come);
  void end_input();

  const int input_fd_;
  int stop_pipe_[2] = {-1, -1};
  std::atomic<bool> stop_requested_{false};
  KeyDecoder decoder_;      // the reader thread's alone
  bool input_open_ = true;  // the reader thread's alone

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Key> keys_;  // never kAttention
  bool input_ended_ = false;
  unsigned wake_ups_ = 0;  // counts signal wake-ups, so a waiter sees each

  std::thread reader_;
};

}  // namespace fw
