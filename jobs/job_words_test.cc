#include "jobs/job_words.h"

#include <gtest/gtest.h>

namespace jobs {
namespace {

// Lines as the procedures say them to a command file's operator, and as a
// job says them to its own.
TEST(JobWords, SayTheProceduresLinesInTheOperatorsWords) {
  JobWords words;
  words.name_file("PHOTOS.TAR", "photos.tar");
  struct {
    const char* said;
    const char* job_says;
  } cases[] = {
      {"photos.tar is not a whole number of 512-byte records: dividing a copy padded with 96 zero bytes "
       "(SPLITPAD.DAT)",
       "photos.tar is not a whole number of 512-byte records: dividing a copy padded with 96 zero bytes"},
      {"note: SPLITPAD.DAT could not be removed: Input/output error",
       "note: the padded copy could not be removed: Input/output error"},
      {"FILSEC1.DAT joined onto PHOTOS.TAR, 1106944 bytes (section 1 of 3)",
       "FILSEC1.DAT joined onto photos.tar, 1106944 bytes (section 1 of 3)"},
      {"A:\\FILSEC2.DAT is damaged or of another job: its checksum differs from the one recorded on the diskette; "
       "PHOTOS.TAR is untouched",
       "A:\\FILSEC2.DAT is damaged or of another job: its checksum differs from the one recorded on the diskette; "
       "photos.tar is untouched"},
      // What the operator's own words already are stays.
      {"Insert diskette 2 of 3 (FILSEC2.DAT of photos.tar) in drive A: and press Enter",
       "Insert diskette 2 of 3 (FILSEC2.DAT of photos.tar) in drive A: and press Enter"},
      {"the SYSCB2: prefix counts only at the start", "the SYSCB2: prefix counts only at the start"},
  };
  for (const auto& c : cases) EXPECT_EQ(words(c.said), c.job_says) << c.said;
}

}  // namespace
}  // namespace jobs
