#include "procedures/wording.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "procedures/files.h"
#include "procedures/testing/test_host.h"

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

// A job's own file is the operator's by name: the stand-in the job links
// it to is not theirs to know.
TEST(Wording, NamesTheJobsFilesAsTheOperatorKnowsThem) {
  Wording job = kJobWording;
  job.name_file("PHOTOS.TAR", "photos.tar");
  job.name_file("REBUILD", "Photos");
  job.name_file("SAME.DAT", "SAME.DAT");
  struct {
    const char* dos_path;
    const char* command_file_says;
    const char* job_says;
  } cases[] = {
      {"PHOTOS.TAR", "PHOTOS.TAR", "photos.tar"},
      {"REBUILD.", "REBUILD.", "Photos."},                     // the dot of an empty extension stays
      {"A:\\PHOTOS.TAR", "A:\\PHOTOS.TAR", "A:\\PHOTOS.TAR"},  // another file than the one named
      {"SAME.DAT", "SAME.DAT", "SAME.DAT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Wording{}.file(c.dos_path), c.command_file_says);
    EXPECT_EQ(job.file(c.dos_path), c.job_says);
  }
}

// A file that cannot be written is named as its reader knows it, and the
// host path beside it is where it truly is.
TEST(Wording, AFileThatFailsIsNamedForItsReaderAtItsTrueHostPath) {
  Wording job = kJobWording;
  job.name_file("A:\\REBUILD.DAT", "photos.tar");
  job.name_file("REBUILD.DAT", "photos.tar");
  struct {
    const char* dos_path;
    const char* command_file_says;
    const char* job_says;
  } cases[] = {
      {"A:\\REBUILD.DAT", "cannot write A:\\REBUILD.DAT (/media/floppy/REBUILD.DAT): No space left on device",
       "cannot write photos.tar (/media/floppy/REBUILD.DAT): No space left on device"},
      // Where the DOS path is the host path, nothing is said beside it.
      {"REBUILD.DAT", "cannot write REBUILD.DAT: No space left on device",
       "cannot write photos.tar: No space left on device"},
  };
  const Wording command_file;
  for (const auto& c : cases)
    for (const Wording* wording : {&command_file, static_cast<const Wording*>(&job)}) {
      testing::TestHost host;
      host.faults.add({fw::testing::Call::kWrite, c.dos_path, 0, fw::FsStatus::failure(31, ENOSPC)});
      const Status written = DosFiles(host, *wording).write_text(c.dos_path, "x");
      EXPECT_EQ(written.why(), wording == &job ? c.job_says : c.command_file_says);
    }
}

}  // namespace
}  // namespace procedures
