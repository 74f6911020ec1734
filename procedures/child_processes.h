// The one owner of the tools' child processes: every program that a
// procedure, the command-file runner or a job runs is started, handed its
// standard input, signalled and waited for here. Always an executable and
// its argument vector, never a shell, so that nothing in a name or an
// argument is ever interpreted. One real implementation
// (child_processes-posix.cc); the tests play the programs instead
// (procedures/testing/test_host.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/file_system.h"

namespace procedures {

// Where a child's standard input and output lead.
enum class ChildStreams {
  kInherited,  // this process's own
  // Both on the null device: a batch program whose dialogue the procedure
  // holds, so that its halts (on standard error) end it at once instead of
  // waiting for an answer that would be taken from the operator's script.
  kNullDevice,
  // Input inherited, output on this process's standard error: a job's step,
  // whose output goes with the job's prompts.
  kOutputOnError,
};

// Called while a program runs: on a timer, when the host draws progress.
using Tick = std::function<void()>;

// How a job's step ended.
struct ChildEnd {
  int status = 0;             // the exit status; 128 + the signal that ended it
  bool keys_ran_out = false;  // the step took the end of the job's input as its last key
};

// The job's standard input as its steps have left it: the bytes read but
// taken by no step yet, and whether the input has ended.
struct HandedInput {
  std::string carried;
  bool ended = false;
};

class ChildProcesses {
 public:
  virtual ~ChildProcesses() = default;

  // The host path of the suite's program `name`, beside the running
  // executable; "" when that folder cannot be found, which run() refuses
  // with ENOENT.
  virtual std::string suite_program(const std::string& name) = 0;

  // Starts the executable at `path` (argv[0] = path, then `arguments`) and
  // waits for its end; *exit_status is its exit status, 128 + the signal
  // that ended it. `tick`, when given, is called about every 100 ms
  // meanwhile and whenever a signal arrives. With `hand_on_signals` a
  // signal that reaches this process alone (kill, a closed terminal) is
  // handed on to the child, which ends as it would at Ctrl-C. Fails with 2
  // and the host's errno only when the program could not be started.
  [[nodiscard]] virtual fw::FsStatus run(const std::string& path, const std::vector<std::string>& arguments,
                                         ChildStreams streams, const Tick& tick, bool hand_on_signals,
                                         int* exit_status) = 0;

  // Runs a job's step as run() does with kOutputOnError and signals handed
  // on, its standard input a pipe of its own that is handed first
  // input->carried and then this process's standard input, read only as
  // the pipe takes it; at the end of that input the step is given Ctrl-D,
  // the end of its keys. Once the step has ended, *input holds what it did
  // not take. This rests on a contract of every step: it reads its input
  // one byte at a time and never a byte past the last one it uses. Fails
  // with 2 and the host's errno when the program could not be started, with
  // 4 and the host's errno when its pipe could not be made.
  [[nodiscard]] virtual fw::FsStatus run_handing_on(const std::string& path, const std::vector<std::string>& arguments,
                                                    HandedInput* input, ChildEnd* end) = 0;

  // Whether this process's standard input is a terminal, which a step
  // simply reads.
  virtual bool input_is_terminal() = 0;
};

// Why the program at `path` did not run, after run() or run_handing_on()
// failed with `failure`: "PATH could not be started: No such file or
// directory", or for an empty path that the suite's folder is not known.
std::string not_started(const std::string& path, const fw::FsStatus& failure);

// The child processes of this process.
std::unique_ptr<ChildProcesses> make_posix_child_processes();

}  // namespace procedures
