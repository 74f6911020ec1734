// Turns the bytes of standard input into keys, the same way in terminal and
// line mode. Escape sequences may arrive split across reads: the decoder
// holds an incomplete sequence until more bytes come or the caller says
// none will (then a lone ESC is itself a key, and an unfinished sequence
// is kUnknown).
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
  std::string pending_;
};

}  // namespace fw
