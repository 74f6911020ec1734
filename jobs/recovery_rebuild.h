// combine-job --rebuild of a job with recovery diskettes, once a diskette
// is lost (L at its prompt, or a section that fails its checksum): the
// sections after it are read into checked copies here, then as many
// recovery diskettes as diskettes are lost, any of them; the lost sections
// are rebuilt, each checked against its recorded checksum, and everything
// from the first lost section on is joined in order, each join with every
// check of a join.
#pragma once

#include <functional>
#include <string>

#include "jobs/job_session.h"
#include "procedures/checked_copy.h"
#include "procedures/job_record.h"

namespace jobs {

struct RebuildSteps {
  // The file being rebuilt, a DOS path of the current directory, holding
  // exactly the sections before the first lost one.
  std::string to_file;
  // Joins FILSECn.DAT of the current directory, its checksum file and job
  // record beside it, onto the file being rebuilt: kDone, or the exit
  // status the rebuild ends with (what went wrong said). `copy` is the
  // section as it was copied here and checked, for the join to take as its
  // private copy; nullptr for a section the join must copy and check itself.
  std::function<int(int n, const procedures::CheckedCopy* copy)> join_here;
};

// Goes on from section `first_lost` (its diskette lost); *note is what the
// final line adds: " (diskette 4 rebuilt from recovery diskette 1)". The
// exit status: 0 when every section is joined, 1 when the file cannot be
// rebuilt (more diskettes lost than recovery diskettes, said as soon as it
// is known), 4 when the operator stops (the file holds the sections before
// the first lost one, and the same command goes on).
int rebuild_with_recovery(JobSession& session, const procedures::JobRecord& job, int first_lost,
                          const RebuildSteps& steps, std::string* note);

}  // namespace jobs
