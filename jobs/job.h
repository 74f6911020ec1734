// A job: a front end, then the command files it wrote, run through the
// runner in the order given.
#pragma once

#include <string>
#include <vector>

#include "jobs/job_input.h"
#include "procedures/host.h"

namespace jobs {

struct Job {
  const char* name;                         // divide-job
  const char* front_end;                    // divide-prompt
  std::vector<std::string> command_files;   // the front end's files, by their names in it
};

// Exit status: the front end's when it fails; 1 when its keys ran out
// before a request was accepted; else the status of the last command file
// run (0 when all ran to their end).
int run_job(const Job& job, int argc, char** argv);

// The same for the job's arguments and their command tail, with its steps
// run by `steps` and the programs found by `host`.
int run_steps(const Job& job, const std::vector<std::string>& arguments, const std::string& tail,
              procedures::Host& host, Steps& steps);

}  // namespace jobs
