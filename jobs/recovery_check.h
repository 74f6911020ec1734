// combine-job --check of a job with recovery diskettes: each diskette, the
// sections' and then the recovery diskettes, whole, damaged or missing
// (L at its prompt: the operator has it no more), and whether the file can
// be rebuilt from those that are whole.
#pragma once

#include "jobs/job_session.h"
#include "procedures/job_record.h"

#include <string>

namespace jobs {

// What the operator answers at a diskette's prompt: Enter, L (the
// diskette is lost) or S (stop; so is the end of the input).
enum class DisketteAnswer { kEnter, kLost, kStop };
// Shows the prompt (after a failure, `again`, with a line of what the
// answers do) and reads the answer.
DisketteAnswer ask_for_diskette(JobSession& session, const std::string& prompt, bool again);

// Checks every diskette of `job`, whose diskette `in_drive` (a section's,
// 0 for none) is in drive A: already. The exit status: 0 when every
// diskette is whole, 1 when one is not, 4 when the operator stops.
int check_with_recovery(JobSession& session, const procedures::JobRecord& job, int in_drive);

}  // namespace jobs
