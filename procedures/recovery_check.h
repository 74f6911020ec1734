// The recovery diskettes of a job as a check finds them in drive A: (read
// as foreign input, section_check.h), and what the diskettes found whole
// come to: whether the file can be rebuilt, and from which.
#pragma once

#include <string>
#include <vector>

#include "procedures/drive_host.h"
#include "procedures/job_record.h"
#include "procedures/status.h"
#include "procedures/wording.h"

namespace procedures {

// Whether recovery diskette r of the job is whole in drive A:: its job
// record FILRECr.JOB of this job and this recovery diskette, FILRECr.DAT
// of the size and checksum that record gives, read from the medium, and
// FILRECr.SUM, when there is one, of that checksum. *found is false when
// the diskette holds nothing of recovery diskette r of this job (another
// diskette is in the drive); a FILRECr.DAT without a record of it is
// found, and not whole. *block, where given, gets the block's size and
// checksum as its record gives them.
Status check_recovery_on_a(DriveHost& host, const JobRecord& job, int r, bool* found, SectionEntry* block = nullptr,
                           const Wording& wording = {});

// The recovery diskette of the job in drive A:, by its job record; 0 for none.
int recovery_diskette_in_drive(DriveHost& host, const JobRecord& job);

// What the job's diskettes found whole come to, `lost` the sections whose
// diskettes are not (1-based), `whole` the recovery diskettes that are:
// "BIG.DAT can be rebuilt: diskette 4 from one of recovery diskettes 1, 2",
// "BIG.DAT cannot be rebuilt: 3 lost, 2 recovery diskettes".
std::string rebuild_verdict(const JobRecord& job, const std::vector<int>& lost, const std::vector<int>& whole);

}  // namespace procedures
