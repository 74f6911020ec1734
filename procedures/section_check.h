// What a diskette holds, read as foreign input: every name is looked at
// before it is opened (a link, a folder, a FIFO or a device is refused
// unopened), every file is of a size that such a file can have, and a job
// record is taken only when its sizes add up.
#pragma once

#include <cstdint>
#include <string>

#include "procedures/drive_host.h"
#include "procedures/files.h"
#include "procedures/job_record.h"
#include "procedures/status.h"
#include "procedures/wording.h"

namespace procedures {

// The largest job record and checksum file that a divide writes, with room
// to spare: anything larger is refused by its size, unread.
constexpr int64_t kLargestJobRecord = 16 << 10;
constexpr int64_t kLargestChecksumFile = 4 << 10;

// Whether a regular file of at most `most` bytes is at the path: succeeds
// with *present false when there is nothing there, fails for a link, a
// folder, a FIFO, a device or a larger file.
Status examine_foreign(DriveHost& host, const std::string& dos_path, int64_t most, bool* present, int64_t* size);

// The job record at the path; *present false when there is none.
Status read_job_record(DriveHost& host, DosFiles& files, const std::string& dos_path, bool* present, JobRecord* job,
                       const Wording& wording = {});

// The checksum and listed name of the checksum file at the path; *present
// false when there is none.
Status read_checksum_file(DriveHost& host, DosFiles& files, const std::string& dos_path, bool* present,
                          std::string* hex, std::string* listed_name);

// True when both records describe one divide job: the same file, size,
// checksum and sections (each record names its own section).
bool same_job(const JobRecord& a, const JobRecord& b);

// What the diskette in drive A: holds, as a line for the operator, told
// against the job that is expected (none: any job): "this diskette holds
// section 3 of 6 of BIG.DAT", "this diskette holds a section of another job
// (OTHER.DAT)", "this diskette holds no section". Names from the diskette
// are shown with their control bytes made visible.
std::string what_diskette_holds(DriveHost& host, const JobRecord* expected);

}  // namespace procedures
