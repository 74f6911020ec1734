// combine-job --rebuild and --check: every diskette of a job asked for in
// turn by its number and name, each checked against the job record of the
// first one inserted; a wrong diskette is said for what it holds and asked
// for again.
#pragma once

#include "jobs/job_options.h"
#include "jobs/job_session.h"

namespace jobs {

int run_combine_command(const CombineOptions& options);
// The same in a session given: the exit status, 0 done, 1 refused, 4 stopped.
int run_combine_command(JobSession& session, const CombineOptions& options);

}  // namespace jobs
