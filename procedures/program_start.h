// Starting programs: always an executable and its argument vector, never a
// shell, so that nothing in a name or an argument is ever interpreted.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace procedures {

// The suite's program `name`, beside the running executable (the suite's
// programs lie side by side, in build/bin as in an installed bin/); "" when
// that folder cannot be found, which start_program refuses to start.
std::string suite_program(const std::string& name);

struct ChildInput {
  int stdin_fd = -1;   // -1: inherited
  int stdout_fd = -1;  // -1: inherited
};

// Starts `path` with argv[0] = path and `arguments` after it. Returns the
// process id, or -1 with `problem` saying why it could not start (an empty
// `path` among the reasons).
pid_t start_program(const std::string& path, const std::vector<std::string>& arguments,
                    const ChildInput& input, std::string* problem);

// Waits for the child and returns its exit status (128 + the signal that
// ended it). `tick`, when given, is called about every 100 ms meanwhile.
int wait_program(pid_t child, const std::function<void()>& tick = {});

// A batch program of the suite, run to its end with standard input and
// standard output on /dev/null: the procedure holds the dialogue, so the
// program's halts (on standard error) end it at once instead of waiting
// for an answer that would be taken from the operator's script. Returns
// its exit status, or -1 with `problem` set when it could not start.
int run_batch_program(const std::string& name, const std::vector<std::string>& arguments,
                      std::string* problem, const std::function<void()>& tick = {});

}  // namespace procedures
