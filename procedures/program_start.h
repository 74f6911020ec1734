// Starting programs: always an executable and its argument vector, never a
// shell, so that nothing in a name or an argument is ever interpreted.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "procedures/host.h"

namespace procedures {

// The suite's program `name`, beside the running executable (the suite's
// programs lie side by side, in build/bin as in an installed bin/); "" when
// that folder cannot be found, which start_program refuses to start.
std::string suite_program(const std::string& name);

// Starts `path` with argv[0] = path and `arguments` after it: 0 with
// *child set, or the host's errno when it could not start (ENOENT for an
// empty `path`).
int spawn_program(const std::string& path, const std::vector<std::string>& arguments, const ChildInput& input,
                  pid_t* child);
// The same, returning the process id, or -1 with `problem` saying why it
// could not start (for an empty `path`: that the suite's folder is not known).
pid_t start_program(const std::string& path, const std::vector<std::string>& arguments, const ChildInput& input,
                    std::string* problem);

// Waits for the child and returns its exit status (128 + the signal that
// ended it). `tick`, when given, is called about every 100 ms meanwhile and
// whenever a signal arrives; the wait itself is a poll on the child's
// process descriptor, so that the child's end is seen at once.
int wait_program(pid_t child, const std::function<void()>& tick = {});

}  // namespace procedures
