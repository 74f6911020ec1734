// What the diskette in drive A: holds of a divide job, as its job records
// tell it, for a tool that asks for the diskettes of one job in turn: which
// section's record it has, and whether that section is whole. Read as
// foreign input (section_check.h).
#pragma once

#include <string>

#include "procedures/drive_host.h"
#include "procedures/job_record.h"
#include "procedures/status.h"
#include "procedures/wording.h"

namespace procedures {

struct DisketteContent {
  bool has_section = false;  // a job record of some section is on it
  JobRecord record;          // that job record
};

// The job record of section `section` when the diskette has one, else the
// first of FILSEC1.JOB to FILSEC6.JOB that it has.
DisketteContent diskette_content(DriveHost& host, int section);

// Whether section n of the job is whole on the diskette in drive A:: its
// FILSECn.DAT of the size and checksum that the job record gives, read from
// the medium, and its FILSECn.SUM, when there is one, of that checksum.
Status check_section_on_a(DriveHost& host, const JobRecord& job, int n, const Wording& wording = {});

}  // namespace procedures
