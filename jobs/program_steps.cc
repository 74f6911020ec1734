#include "jobs/program_steps.h"

#include <cstdio>

#include "framework/console/process_signals-posix.h"
#include "procedures/operator.h"
#include "procedures/wrap.h"

namespace jobs {

void job_says(const char* job, const std::string& text) {
  const std::string line =
      procedures::wrap_words(std::string(job) + ": " + text, procedures::terminal_columns(procedures::kStandardError));
  std::fprintf(stderr, "%s\n", line.c_str());
}

ProgramSteps::ProgramSteps(std::unique_ptr<procedures::ChildProcesses> children)
    : children_(std::move(children)), from_terminal_(children_->input_is_terminal()) {
  // A step that ends without reading all it was handed must not end the job
  // (SIGPIPE ignored), nor does Ctrl-C end it before its step: the job
  // notes it, the step ends as it does at Ctrl-C, and the job then ends
  // with the step's status. A handler, unlike an ignored signal, does not
  // pass on to the steps it starts.
  fw::process_signals::install();
}

bool ProgramSteps::interrupted() const { return fw::process_signals::pending() != 0; }

// From a terminal each step simply reads it; from a pipe or a file the job
// hands its input on. A step's output goes with the job's prompts, on
// standard error, and the job's own standard output holds its results alone.
StepEnd ProgramSteps::run(const std::string& program, const std::vector<std::string>& arguments) {
  StepEnd end;
  const fw::FsStatus started =
      from_terminal_
          ? children_->run(program, arguments, procedures::ChildStreams::kOutputOnError, {}, true, &end.status)
          : children_->run_handing_on(program, arguments, &input_, &end);
  if (!started.ok()) {
    std::fprintf(stderr, "%s\n", procedures::not_started(program, started).c_str());
    return {4, false};
  }
  return end;
}

}  // namespace jobs
