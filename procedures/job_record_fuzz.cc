// Any text is either refused or read as a job record whose sizes add up
// and that writes back as the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "procedures/job_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  procedures::JobRecord job;
  if (!procedures::parse_job_record(text, &job)) return 0;
  if (job.sections.empty() || job.sections.size() > procedures::kMostSections) std::abort();
  // A recovery diskette's record is of no section (recovery_record_fuzz.cc).
  if (job.this_recovery == 0 && (job.this_section < 1 || job.this_section > static_cast<int>(job.sections.size())))
    std::abort();
  int64_t total = 0;
  for (const procedures::SectionEntry& section : job.sections) {
    if (section.size < 0 || section.size > procedures::kLargestSection) std::abort();
    total += section.size;
  }
  if (job.size < 0 || job.size > total || total - job.size >= procedures::kRecordBytes) std::abort();
  procedures::JobRecord back;
  if (!procedures::parse_job_record(procedures::format_job_record(job), &back) || !(back == job)) std::abort();
  return 0;
}
