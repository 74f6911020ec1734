// A job: divide-job or combine-job. With the Linux forms of its command
// line (divide-job FILE, combine-job --rebuild or --check) it asks no form;
// without them its front end shows the form as the DOS way does, writing
// its request and command files into the job's private folder, and the job
// then carries the request out itself, there.
#pragma once

#include <string>
#include <vector>

#include "jobs/program_steps.h"
#include "procedures/host.h"

namespace jobs {

struct Job {
  const char* name;                     // divide-job
  const char* front_end;                // divide-prompt
  std::vector<std::string> work_files;  // what the front end writes: DVPARM and its command files
};

// What the front end asked for, read from its request in the private folder.
struct Request {
  bool given = false;  // false: the operator left with option 99
  std::string text;    // the request record
};

// Runs the front end on the job's input with its files led into the
// private folder `folder` (a drive letter `drive` mapped to it): the exit
// status is the front end's when it fails, 1 when its keys ran out before
// it accepted a request, else 0 with *request read.
int run_front_end(const Job& job, const std::vector<std::string>& arguments, const std::string& tail,
                  const std::string& folder, char drive, procedures::Host& host, Steps& steps, Request* request);

int run_divide_job(int argc, char** argv);
int run_combine_job(int argc, char** argv);

}  // namespace jobs
