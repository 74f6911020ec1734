// The keys of a standard input that is not a terminal (a pipe, a file,
// /dev/null), read at the key waits and nowhere else: no thread, and never
// a byte more than the keys taken (byte_wait-posix.h). A script may hold the keys of several
// programs run one after the other on the same input; each program leaves
// the bytes after its last key where they are.
//
// The attention key therefore counts where it stands in the stream: a key
// wait that reaches it ends with kAttention. Presses in a row count once,
// as they do when a watcher takes them out of its queue together.
#pragma once

#include "framework/console/key_decoder.h"
#include "framework/console/key_source-posix.h"

namespace fw {

class StreamKeys : public KeySource {
 public:
  explicit StreamKeys(int input_fd);

  Event wait(Key* key) override;

 private:
  // Waits until a byte or a signal comes; a byte goes into the decoder, the
  // end of the input or a read error ends the input; a signal is left for
  // wait() to tell.
  void read_byte();

  const int input_fd_;
  KeyDecoder decoder_;
  bool input_open_ = true;
  bool last_was_attention_ = false;
};

}  // namespace fw
