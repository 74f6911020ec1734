// Support for end-to-end tests: a scratch directory of real files, and the
// built programs run in it with keys on standard input.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace e2e {

// A fresh directory under the system's temporary directory, removed at the end.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  // The file's bytes; "<missing>" when it does not exist.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  void make_dir(const std::string& name) const;

 private:
  std::string dir_;
};

struct Result {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs build/bin/<program> with the arguments, in `dir`, with `input` as
// standard input (closed after it), extra environment entries ("NAME=value"),
// and a time limit after which it is killed (status 128 + 9).
Result run(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
           const std::string& input = "", const std::vector<std::string>& env = {}, int timeout_seconds = 60);

// The exit status of a waitpid status, or 128 + the signal that ended the
// program, as a shell gives it.
int exit_status(int wait_status);

// In the parent of a child started with its standard error on a pipe:
// reads the pipe to its end (closing it), then waits for the child, and
// gives what it wrote there and how it ended.
Result error_and_end(pid_t child, int error_pipe);

// In a child just forked: goes to `dir`, adds the environment entries and
// runs build/bin/<program> (or `program` when it holds a "/"); never returns.
[[noreturn]] void exec_in_child(const std::string& program, const std::vector<std::string>& args,
                                const std::string& dir, const std::vector<std::string>& env);

// A copy of build/bin/<program> in `dir`/bin, with no shipped format folder
// beside it (bin/../share/...): run from there, the program finds a format
// file only in the current directory or along PATH. Returns its path.
std::string program_without_shipped_files(const std::string& program, const Scratch& dir);

// The directory of the built programs (BIN_DIR, set by ctest).
std::string bin_dir();

// `count` bytes of a repeatable pattern that holds every byte value.
std::string pattern(size_t count, unsigned seed = 1);

}  // namespace e2e
