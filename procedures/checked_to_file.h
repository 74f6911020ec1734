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
// from its bytes. The record lives in memory only: a crash loses it, and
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

#include "procedures/checksum.h"
#include "procedures/host.h"
#include "procedures/job_record.h"

namespace procedures {

class CheckedToFile {
 public:
  // True when the record is of `job` and `now` tells the file it was made
  // for, unchanged since.
  bool vouches_for(const JobRecord& job, const FileFacts& now) const;

  // What was checked: all the bytes the file had, their checksum so far
  // (the running state, to be added to), and how many whole sections of
  // the job they are (*beyond: the bytes of the next section after them).
  int64_t size() const { return facts_.size; }
  const Sha256& sum() const { return sum_; }
  int whole_sections(int64_t* beyond) const;

  // The checksum of the whole rebuilt file, when the record vouches for
  // `now` and holds the job's every byte and no more.
  bool whole_file(const JobRecord& job, const FileFacts& now, std::string* hex) const;

  // The file told by `facts` (taken before its bytes were read) holds the
  // bytes whose checksum so far is `sum`, read back from it, the first of
  // `job`'s sections.
  void checked(const JobRecord& job, const FileFacts& facts, const Sha256& sum);
  void forget() { known_ = false; }

 private:
  bool known_ = false;
  JobRecord job_;
  FileFacts facts_;
  Sha256 sum_;
};

}  // namespace procedures
