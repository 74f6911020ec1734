#include "procedures/wording.h"

#include <gtest/gtest.h>

#include <functional>

namespace procedures {
namespace {

// A line as a procedure makes it for a command file's operator, and for a
// job's: the job's operator knows the record beside each section as the
// checksum record a diskette carries.
TEST(Wording, SaysTheRecordInEachAudiencesWords) {
  struct {
    std::function<std::string(const Wording&)> line;
    const char* command_file_says;
    const char* job_says;
  } cases[] = {
      {[](const Wording& w) { return "FILSEC2.DAT is damaged: its checksum differs from " + w.own_record_checksum(); },
       "FILSEC2.DAT is damaged: its checksum differs from its job record's",
       "FILSEC2.DAT is damaged: its checksum differs from the one recorded on the diskette"},
      {[](const Wording& w) {
         return "A:\\FILSEC2.DAT is damaged or of another job: its checksum differs from " +
                w.recorded_checksum("A:\\FILSEC2.JOB");
       },
       "A:\\FILSEC2.DAT is damaged or of another job: its checksum differs from the one in A:\\FILSEC2.JOB",
       "A:\\FILSEC2.DAT is damaged or of another job: its checksum differs from the one recorded on the diskette"},
      // A record elsewhere than on the diskette in drive A: is named where it is.
      {[](const Wording& w) { return "differs from " + w.recorded_checksum("B:\\FILSEC2.JOB"); },
       "differs from the one in B:\\FILSEC2.JOB", "differs from the one in B:\\FILSEC2.JOB"},
      {[](const Wording& w) { return "FILSEC1.DAT is 512 bytes, " + w.record_says() + " 1106944"; },
       "FILSEC1.DAT is 512 bytes, its job record says 1106944",
       "FILSEC1.DAT is 512 bytes, the section's checksum record says 1106944"},
      {[](const Wording& w) { return "FILSEC1.SUM gives another checksum than " + w.the_record(); },
       "FILSEC1.SUM gives another checksum than the job record",
       "FILSEC1.SUM gives another checksum than the section's checksum record"},
      {[](const Wording& w) { return std::string("A:\\FILSEC1.JOB is not a ") + w.record(); },
       "A:\\FILSEC1.JOB is not a job record", "A:\\FILSEC1.JOB is not a checksum record"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.line(Wording{}), c.command_file_says);
    EXPECT_EQ(c.line(kJobWording), c.job_says);
  }
}

}  // namespace
}  // namespace procedures
