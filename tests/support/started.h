// A built program started in the background for end-to-end tests that act
// on it while it runs: signals, other runs at the same time, FIFOs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace e2e {

// The program runs in `dir` with its standard output and error in files
// there (stdout.txt, stderr.txt) and standard input a pipe that stays open
// (no operator types, and none has gone). The three signals act as the
// program sets them up, whatever this process inherited.
class Started {
 public:
  Started(const std::string& program, const std::vector<std::string>& args, const Scratch& dir);
  ~Started();
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  bool running() const { return pid_ > 0 && !ended_; }
  void send(int signal_number) const;

  // The exit status once the program has ended (128 + signal when a signal
  // killed it); -1 when it has not ended within `seconds`.
  int wait_for_exit(int seconds = 30);

  // Whether the program's main thread sits waiting in a system call (an
  // open, read or write of a FIFO, the poll for a key), the same one for a
  // tenth of a second.
  bool waiting() const;

 private:
  pid_t pid_ = -1;
  int keyboard_ = -1;
  bool ended_ = false;
};

}  // namespace e2e
