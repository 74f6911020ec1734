// What this process has read back of a file being rebuilt and found to be
// the first bytes of a divide job's sections, joined one after another:
// kept from one join of a rebuild to the next, so that a join need not read
// again every section that the file already holds (which would read the
// file over and over, more with each section).
//
// It is trusted only while the file is the one it was then: the same
// identity (device and inode), size, and times of its last change and last
// status change to the nanosecond. Any write, truncation or replacement of
// the file since moves one of them, and the file is then checked again
// from its bytes; where the file system leaves the times as they were on
// such a write, the record is not trusted at all. The record lives in memory only: a crash loses it, and
// the next run checks from the bytes.
//
// The record belongs to the one who joins section after section onto one
// file (combine-job --rebuild, which runs every join in its own process)
// and is handed to each join; a join that is handed none (one SYSCB2 line
// of a command file, a process of its own) keeps one for itself alone. It
// is not the host's to carry: the host is the process's way to its files,
// shared by whatever it runs, while the record is of one rebuild (one job,
// one to-file) and ends with it.
#pragma once

#include <cstdint>
#include <string>

#include "procedures/drive_host.h"
#include "procedures/job_record.h"

namespace procedures {

class CheckedToFile {
 public:
  // True when the record is of `job` and `now` tells the file it was made
  // for, unchanged since.
  bool vouches_for(const JobRecord& job, const FileFacts& now) const;

  // How many whole sections of the job the checked bytes are (*beyond: the
  // bytes of the next section after them).
  int whole_sections(int64_t* beyond) const;

  // True when the record vouches for `now` and the file was read whole and
  // found to be the job's divided file, every byte and no more.
  bool holds_divided_file(const JobRecord& job, const FileFacts& now) const;

  enum Extent { kSections, kWholeFile };
  // The file told by `facts` (taken before its bytes were read) holds, read
  // back from it and found right, the first of `job`'s sections; with
  // kWholeFile it was read whole and is the divided file.
  void checked(const JobRecord& job, const FileFacts& facts, Extent extent = kSections);
  void forget() { known_ = false; }
  // Where the file system does not move a file's times on a write in place
  // (Host::writes_move_times), the times tell nothing: the record then
  // vouches for nothing, and every held section is checked from its bytes.
  void distrust() { trusted_ = false; }

 private:
  bool trusted_ = true;
  bool known_ = false;
  bool whole_file_ = false;
  JobRecord job_;
  FileFacts facts_;
};

}  // namespace procedures
