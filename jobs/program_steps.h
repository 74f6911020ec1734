// The steps that a job starts as programs (its front end) on the job's
// one standard input.
//
// From a terminal each step simply reads it. From a pipe or a file the job
// hands the bytes on itself, through a pipe of each step's own, and what a
// step leaves goes to the next one, or to the job's own prompts (unread()).
//
// This rests on a contract of every step: it reads its standard input one
// byte at a time and never a byte past the last one it uses (the front
// ends' keys and the procedures' answers alike read through
// framework/console/byte_wait-posix.h). The job learns which bytes a step
// took only as those it put into the pipe less those still in it when the
// step has ended; a step that read ahead would take the next step's keys
// with it, and what the job judged it to have taken would be wrong. For the
// front end the job also learns how it ended: at the end of the job's input
// it is given Ctrl-D, the end of its keys, and when it takes that key it ran
// out of keys rather than ending through option 99 or a request.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "procedures/child_processes.h"

namespace jobs {

// How a step ended: its exit status, and whether it took the end of the
// job's input as its last key.
using StepEnd = procedures::ChildEnd;

// The steps of a job, one after the other on its input.
class Steps {
 public:
  virtual ~Steps() = default;
  // Runs the program (a path) with its arguments to its end.
  virtual StepEnd run(const std::string& program, const std::vector<std::string>& arguments) = 0;
  // True once Ctrl-C, SIGTERM or SIGHUP has reached the job.
  virtual bool interrupted() const = 0;
  // The bytes of the job's input read but taken by no step: the answers
  // to the prompts that follow the front end.
  virtual std::string unread() const { return ""; }
};

// The steps as child processes of the job (procedures::ChildProcesses).
class ProgramSteps : public Steps {
 public:
  explicit ProgramSteps(
      std::unique_ptr<procedures::ChildProcesses> children = procedures::make_posix_child_processes());

  StepEnd run(const std::string& program, const std::vector<std::string>& arguments) override;
  bool interrupted() const override;
  std::string unread() const override { return input_.carried; }

 private:
  std::unique_ptr<procedures::ChildProcesses> children_;
  bool from_terminal_;
  procedures::HandedInput input_;  // what the steps have left of the job's input
};

// Reports a job's own failure on standard error: "divide-job: ..."
void job_says(const char* job, const std::string& text);

}  // namespace jobs
