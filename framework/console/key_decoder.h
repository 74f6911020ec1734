// Turns the bytes of standard input into keys, the same way in terminal and
// line mode. Escape sequences may arrive split across reads: the decoder
// holds an incomplete sequence until more bytes come or the caller says
// none will (then a lone ESC, like an unfinished sequence, is kUnknown).
// The byte sequences of every key are listed in diskette-fmt(5) (KEY BYTES).
#pragma once

#include <string>

#include "framework/console/key.h"

namespace fw {

class KeyDecoder {
 public:
  void feed(char byte) { pending_.push_back(byte); }
  // Takes the next complete key out of what was fed. With more_may_come, an
  // incomplete escape sequence waits for more bytes (returns false).
  bool next(Key* key, bool more_may_come);
  bool has_pending() const { return !pending_.empty(); }

 private:
  // Decodes the sequence that starts pending_ into *key and returns its
  // length; 0 when it is incomplete and more bytes may complete it.
  size_t decode_escape(Key* key, bool more_may_come) const;

  std::string pending_;
  // A CR was just decoded as kEnter: an LF right behind it is the same
  // keystroke (CR LF line ends), even when it arrives in a later read.
  bool swallow_line_feed_ = false;
};

}  // namespace fw
