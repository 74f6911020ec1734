// A built program run in a scratch directory as an operator's script would
// drive it: answers written to its standard input one at a time, each after
// the prompt it answers has appeared, so that the test can act in between
// (swap the diskettes of a folder standing for drive A:).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

class Session {
 public:
  // Starts build/bin/<program> in `dir` with extra environment entries.
  // Standard output and standard error both go to output().
  Session(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
          const std::vector<std::string>& env = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Waits until `text` appears in the output after the last text waited
  // for; false after `seconds`.
  bool wait_for(const std::string& text, int seconds = 60);
  void send(const std::string& bytes);
  void close_input();
  // Closes the input and waits for the end: the exit status, or 128 + 9
  // when it had to be killed after `seconds`.
  int finish(int seconds = 60);

  const std::string& output() const { return output_; }
  // The program's process, for a signal sent to it (SIGKILL of a crash).
  pid_t pid() const { return child_; }

 private:
  // Reads what the program wrote, waiting at most `milliseconds`; false once
  // the output has ended.
  bool read_some(int milliseconds);

  pid_t child_ = -1;
  int input_ = -1;
  int output_fd_ = -1;
  std::string output_;
  size_t seen_ = 0;
  int status_ = -1;
};

}  // namespace e2e
