// Whose words a procedure's lines are in. A procedure run from a command
// file speaks to that file's operator, who knows the job record beside
// each section by that name. A job's operator never sees a command file:
// to them it is the checksum record a diskette carries, and the job hands
// its wording to the procedures it calls, so each line is said in the
// operator's words where it is made.
#pragma once

#include <string>

#include "procedures/job_record.h"

namespace procedures {

struct Wording {
  bool for_job = false;

  // The record beside each section: "job record" or "checksum record".
  const char* record() const { return for_job ? "checksum record" : "job record"; }
  // "its job record says" beside a section's size.
  std::string record_says() const { return for_job ? "the section's checksum record says" : "its job record says"; }
  // The end of "its checksum differs from ...": the job record's, or the
  // one recorded on the diskette.
  std::string recorded_checksum(const std::string& record_path) const {
    if (for_job)
      for (int n = 1; n <= kMostSections; ++n)
        if (record_path == "A:\\" + section_file(n, "JOB")) return "the one recorded on the diskette";
    return "the one in " + record_path;
  }
  std::string own_record_checksum() const { return for_job ? "the one recorded on the diskette" : "its job record's"; }
  // "than the job record": the record a checksum file is compared with.
  std::string the_record() const { return for_job ? "the section's checksum record" : "the job record"; }
};

// What a job's own steps say.
inline constexpr Wording kJobWording{true};

}  // namespace procedures
