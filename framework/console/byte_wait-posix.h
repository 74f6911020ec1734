// The one way the suite reads an input that is not a terminal: one byte at
// a time, waiting for it in a poll that also watches the signals' wake-up
// pipe (the handlers restart an interrupted read, so a bare read would
// sleep through Ctrl-C).
//
// One byte at a time is a contract, not a detail. One script may hold the
// keys of a front end and the answers of every procedure after it, read
// in turn by several programs from one pipe: a reader that took a buffer
// would take the next program's bytes with it. A job that hands its input
// on (procedures/child_processes-posix.cc) relies on it to learn which bytes a step took.
#pragma once

namespace fw {

enum class ByteWait {
  kByte,    // one byte read
  kEnded,   // the end of the input, or a read error
  kSignal,  // a signal came first (or a terminating one is pending): ask process_signals which
};

// Waits until a byte can be read from `fd` and reads exactly that byte,
// unless a signal comes first. A byte that waits beside the signal stays
// unread.
ByteWait wait_for_byte(int fd, char* byte);

}  // namespace fw
