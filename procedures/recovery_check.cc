/*
 * Judges a recovery diskette in drive A: against its job and puts the outcome for all the job's
 * diskettes into one sentence. The check goes from the job record to the block's size, then to its
 * bytes and its checksum file, and the first failure is what the caller gets. A success status
 * alone does not mean a whole diskette, since it is also returned with *found false. Nothing is
 * kept between calls, so the caller gathers the lists that the verdict takes.
 */
#include "procedures/recovery_check.h"

#include "framework/console/visible_text.h"
#include "procedures/files.h"
#include "procedures/section_check.h"

namespace procedures {

namespace {

std::string on_a(int r, const char* extension) { return "A:\\" + recovery_file(r, extension); }

// "4", "2 and 4", "1, 2 and 4"
std::string numbers(const std::vector<int>& list) {
  std::string text;
  // The test for the first item comes before the one for the last, so that a list of one number
  // gets no " and ".
  for (size_t i = 0; i < list.size(); ++i)
    text += (i == 0 ? "" : i + 1 == list.size() ? " and " : ", ") + std::to_string(list[i]);
  return text;
}

std::string how_many(size_t count) {
  static const char* const kWords[] = {"none", "one", "two", "three"};
  return count < 4 ? kWords[count] : std::to_string(count);
}

}  // namespace

Status check_recovery_on_a(DriveHost& host, const JobRecord& job, int r, bool* found, SectionEntry* block_recorded,
                           const Wording& wording) {
  DosFiles files(host);
  bool present = false;
  int64_t size = 0;
  JobRecord record;
  const Status read = read_job_record(host, files, on_a(r, "JOB"), &present, &record, wording);
  // The recovery count must agree as well: a record made with two recovery diskettes does not
  // match a job with one.
  const bool of_this_job = read.ok() && present && same_job(record, job) &&
                           record.recovery_count == job.recovery_count && record.this_recovery == r;
  bool block_there = false;
  if (Status examined = examine_foreign(host, on_a(r, "DAT"), kLargestSection, &block_there, &size); !examined.ok()) {
    *found = of_this_job;
    return examined;
  }
  *found = of_this_job || (block_there && !(read.ok() && present));
  // A block beside a readable record of something else is another diskette, no failure; a block
  // whose record is missing or unreadable goes on and fails below.
  if (!*found) return {};
  if (!of_this_job)
    return Status::failure(read.ok()
                               ? "its " + std::string(wording.record()) + " " + recovery_file(r, "JOB") + " is missing"
                               : read.why());
  const SectionEntry& block = record.recovery_block;
  // Filled in before the block itself is tested, so the caller has the recorded values even when
  // the block is missing or damaged.
  if (block_recorded) *block_recorded = block;
  if (!block_there) return Status::failure(recovery_file(r) + " is missing");
  // A wrong size is told here without reading the whole block.
  if (size != block.size)
    return Status::failure(recovery_file(r) + " is " + std::to_string(size) +
                           " bytes, the block's checksum record says " + std::to_string(block.size));
  std::string hex;
  if (Status checked = files.checksum_from_medium(on_a(r, "DAT"), &hex, &size); !checked.ok()) return checked;
  // The read from the medium sets size anew, so it is compared again.
  if (hex != block.checksum || size != block.size)
    return Status::failure(recovery_file(r) + " is damaged: its checksum differs from " +
                           wording.own_record_checksum());
  std::string listed, name;
  if (Status checked = read_checksum_file(host, files, on_a(r, "SUM"), &present, &listed, &name); !checked.ok())
    return checked;
  if (present && listed != block.checksum)
    return Status::failure(recovery_file(r, "SUM") + " gives another checksum than the block's checksum record");
  return {};
}

int recovery_diskette_in_drive(DriveHost& host, const JobRecord& job) {
  DosFiles files(host);
  for (int r = 1; r <= job.recovery_count; ++r) {
    bool present = false;
    JobRecord record;
    // Goes by the record alone, so a diskette whose block is missing or damaged is still named.
    if (read_job_record(host, files, on_a(r, "JOB"), &present, &record).ok() && present && same_job(record, job) &&
        record.this_recovery == r)
      return r;
  }
  return 0;
}

std::string rebuild_verdict(const JobRecord& job, const std::vector<int>& lost, const std::vector<int>& whole) {
  const std::string file = fw::visible_text(job.file_name);
  if (lost.empty()) return file + " can be rebuilt: every diskette of its sections is whole";
  if (lost.size() > whole.size())
    return file + " cannot be rebuilt: " + std::to_string(lost.size()) + " lost, " + std::to_string(whole.size()) +
           (whole.size() == 1 ? " recovery diskette" : " recovery diskettes");
  const std::string diskettes = (lost.size() == 1 ? "diskette " : "diskettes ") + numbers(lost);
  std::string from = whole.size() == 1 ? "recovery diskette " : "recovery diskettes ";
  for (size_t i = 0; i < whole.size(); ++i) from += (i == 0 ? "" : ", ") + std::to_string(whole[i]);
  // With more whole than needed, lost {4} and whole {1, 2} give "diskette 4 from one of recovery
  // diskettes 1, 2".
  if (whole.size() > lost.size()) from = how_many(lost.size()) + " of " + from;
  return file + " can be rebuilt: " + diskettes + " from " + from;
}

}  // namespace procedures
