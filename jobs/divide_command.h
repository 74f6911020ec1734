// divide-job FILE: the divide of any file of the host, without a form.
#pragma once

#include <string>

#include "jobs/job_options.h"
#include "jobs/job_session.h"

namespace jobs {

// The file as the operator's file system knows it.
struct HostFile {
  std::string path;  // absolute, or relative to the current directory
  std::string name;  // the name that its job record keeps: small.dat stays small.dat
  int drive_type = 2;
  int only_section = 0;
  int recovery = 0;       // recovery diskettes after the sections
  int only_recovery = 0;  // recovery diskette r alone
};

// Checks the file, makes the private folder, gives the procedures a DOS
// name standing for the file there and divides it. The exit status of the
// divide: 0 written, 1 refused, 4 stopped.
int divide_host_file(JobSession& session, const HostFile& file);

int run_divide_command(const DivideOptions& options);

}  // namespace jobs
