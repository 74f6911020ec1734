/*
 * Answers from the job and file facts stored by the last checked() call, without opening the file
 * itself.
 */
#include "procedures/checked_to_file.h"

#include "procedures/section_check.h"

namespace procedures {

bool CheckedToFile::vouches_for(const JobRecord& job, const FileFacts& now) const {
  return trusted_ && known_ && now.regular && now.unchanged_since(facts_) && same_job(job, job_);
}

int CheckedToFile::whole_sections(int64_t* beyond) const {
  int64_t offset = 0;
  int held = 0;
  for (const SectionEntry& section : job_.sections) {
    // Stops at the first section that does not fit whole: with sections of 100, 100 and 50 bytes
    // and 230 checked, 2 are held and *beyond is 30.
    if (offset + section.size > facts_.size) break;
    offset += section.size;
    ++held;
  }
  *beyond = facts_.size - offset;
  return held;
}

bool CheckedToFile::holds_divided_file(const JobRecord& job, const FileFacts& now) const {
  return whole_file_ && vouches_for(job, now) && now.size == job.size;
}

void CheckedToFile::checked(const JobRecord& job, const FileFacts& facts, Extent extent) {
  known_ = true;
  whole_file_ = extent == kWholeFile;
  job_ = job;
  facts_ = facts;
}

}  // namespace procedures
