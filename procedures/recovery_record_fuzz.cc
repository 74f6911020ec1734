// Any text read as a job record holds its recovery part together: a record
// of the first form has none, one of the second names one to three
// recovery diskettes, is of one diskette alone (a section or a recovery
// block), and a recovery diskette's block is as long as the longest
// section; the record writes back as one that reads the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "procedures/job_record.h"
#include "procedures/recovery_code.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  procedures::JobRecord job;
  if (!procedures::parse_job_record(text, &job)) return 0;
  const bool second_form = text.substr(0, 24) == "DISKETTE SECTIONS JOB 2\n";
  if (second_form != (job.recovery_count > 0)) std::abort();
  if (job.recovery_count < 0 || job.recovery_count > procedures::kMostRecoveryBlocks) std::abort();
  if ((job.this_section == 0) == (job.this_recovery == 0)) std::abort();
  if (job.this_recovery < 0 || job.this_recovery > job.recovery_count) std::abort();
  int64_t longest = 0;
  for (const procedures::SectionEntry& section : job.sections) longest = std::max(longest, section.size);
  if (job.this_recovery > 0 && job.recovery_block.size != longest) std::abort();
  if (job.this_recovery == 0 && !(job.recovery_block == procedures::SectionEntry{})) std::abort();
  procedures::JobRecord back;
  if (!procedures::parse_job_record(procedures::format_job_record(job), &back) || !(back == job)) std::abort();
  return 0;
}
