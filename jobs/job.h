// A job: a front end, then the command files it wrote, run through the
// runner in the order given.
#pragma once

#include <string>
#include <vector>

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

}  // namespace jobs
