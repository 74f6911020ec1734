#include "procedures/checked_to_file.h"

#include "procedures/section_check.h"

namespace procedures {

bool CheckedToFile::vouches_for(const JobRecord& job, const FileFacts& now) const {
  return known_ && now.regular && now.unchanged_since(facts_) && same_job(job, job_);
}

int CheckedToFile::whole_sections(int64_t* beyond) const {
  int64_t offset = 0;
  int held = 0;
  for (const SectionEntry& section : job_.sections) {
    if (offset + section.size > facts_.size) break;
    offset += section.size;
    ++held;
  }
  *beyond = facts_.size - offset;
  return held;
}

bool CheckedToFile::whole_file(const JobRecord& job, const FileFacts& now, std::string* hex) const {
  if (!vouches_for(job, now) || now.size != job.size) return false;
  Sha256 finished = sum_;
  *hex = finished.hex();
  return true;
}

void CheckedToFile::checked(const JobRecord& job, const FileFacts& facts, const Sha256& sum) {
  known_ = true;
  job_ = job;
  facts_ = facts;
  sum_ = sum;
}

}  // namespace procedures
