/*
 * Tests the diskette lookup and the section check on a TestHost whose drive A: is filled from one
 * job of two sections. Each case starts from whole files under a new host, so no case sees what
 * another one spoiled.
 */
#include "procedures/diskette_contents.h"

#include <gtest/gtest.h>

#include "procedures/checksum.h"
#include "procedures/testing/batch_programs.h"
#include "procedures/testing/test_host.h"

namespace procedures {
namespace {

using testing::hex_of;
using testing::TestHost;

// A job of two sections; its diskettes as the divide writes them.
struct Job {
  // The sizes follow the 1100-byte file below: padded to whole 512-byte records it takes 1536
  // bytes, 1024 in the first section and 512 in the second.
  std::string first = testing::bytes_of(1024, 3), second = testing::bytes_of(512, 4);
  JobRecord record;
  Job() {
    record.file_name = "big.dat";
    record.size = 1100;
    record.checksum = hex_of(testing::bytes_of(1100, 5));
    record.sections = {{1024, hex_of(first)}, {512, hex_of(second)}};
  }
  // Puts the three files of section n on drive A:. It can be called for both sections on one host,
  // since their names differ. Any n but 1 gets the second section's bytes, so n is 1 or 2.
  void put(TestHost& host, int n) const {
    // A copy, because this_section differs from diskette to diskette while the job's own record
    // stays as it is.
    JobRecord mine = record;
    mine.this_section = n;
    host.memory.files["A:\\" + section_file(n, "JOB")] = format_job_record(mine);
    host.memory.files["A:\\" + section_file(n)] = n == 1 ? first : second;
    host.memory.files["A:\\" + section_file(n, "SUM")] =
        checksum_line(record.sections[n - 1].checksum, section_file(n));
  }
};

TEST(DisketteContent, TheRecordOfTheSectionAskedForElseAnyOther) {
  const Job job;
  struct {
    const char* name;
    std::vector<int> on_diskette;
    int asked;
    bool has_section;
    // Compared only when a section is expected; the 0 of the last case is a filler.
    int section;
  } cases[] = {
      {"the one asked for", {2}, 2, true, 2},
      {"side by side, the one asked for", {1, 2}, 2, true, 2},
      {"another one", {1}, 2, true, 1},
      {"none", {}, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    for (int n : c.on_diskette) job.put(host, n);
    DisketteContent content = diskette_content(host, c.asked);
    EXPECT_EQ(content.has_section, c.has_section);
    if (c.has_section) {
      EXPECT_EQ(content.record.this_section, c.section);
    }
  }
}

TEST(CheckSectionOnA, WholeOnlyWhenSizeChecksumAndChecksumFileAgree) {
  const Job job;
  struct {
    const char* name;
    void (*spoil)(TestHost&);
    // Otherwise a part of the message that must appear, so a case can leave out wording it does
    // not depend on.
    const char* why;  // "" whole
  } cases[] = {
      {"whole", [](TestHost&) {}, ""},
      {"without its checksum file", [](TestHost& h) { h.memory.files.erase("A:\\FILSEC2.SUM"); }, ""},
      {"the section gone", [](TestHost& h) { h.memory.files.erase("A:\\FILSEC2.DAT"); }, "FILSEC2.DAT is missing"},
      {"cut short", [](TestHost& h) { h.memory.files["A:\\FILSEC2.DAT"].resize(100); },
       "FILSEC2.DAT is 100 bytes, its job record says 512"},
      {"a byte changed", [](TestHost& h) { h.memory.files["A:\\FILSEC2.DAT"][7] ^= 1; },
       "FILSEC2.DAT is damaged: its checksum differs from its job record's"},
      {"changed on the medium, not in the cache",
       [](TestHost& h) { h.medium_changes["A:\\FILSEC2.DAT"] = [](std::string& bytes) { bytes[0] ^= 1; }; },
       "FILSEC2.DAT is damaged"},
      {"a checksum file of another checksum",
       [](TestHost& h) { h.memory.files["A:\\FILSEC2.SUM"] = checksum_line(std::string(64, 'b'), "FILSEC2.DAT"); },
       "FILSEC2.SUM gives another checksum than the job record"},
      {"a huge file where the section should be",
       [](TestHost& h) { h.told_sizes["A:\\FILSEC2.DAT"] = int64_t{1} << 40; }, "FILSEC2.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    // Section 1 is left off: the check of section 2 must not need it.
    job.put(host, 2);
    c.spoil(host);
    // The job's record has no this_section set here; the 2 alone picks the entry to compare with.
    Status whole = check_section_on_a(host, job.record, 2);
    EXPECT_EQ(whole.ok(), *c.why == '\0') << whole.why();
    // An empty text is found in every string, so for the whole cases the line above does the
    // testing.
    EXPECT_NE(whole.why().find(c.why), std::string::npos) << whole.why();
  }
}

}  // namespace
}  // namespace procedures
