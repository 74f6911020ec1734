#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "procedures/job_record.h"
#include "procedures/procedures.h"
#include "procedures/testing/batch_programs.h"
#include "procedures/testing/scripted_operator.h"
#include "procedures/testing/test_host.h"

namespace procedures {
namespace {

using fw::FsStatus;
using fw::testing::Call;
using testing::ScriptedOperator;
using testing::TestHost;
using testing::bytes_of;
using testing::split_into_sections;

// Two sections, the second one short of a whole record: 24 bytes of
// padding.
constexpr int64_t kBigSize = kSectionBytes + 1000;
constexpr char kArgument[] = "INFILE1=BIG.DAT     .";

struct DivideHost : TestHost {
  explicit DivideHost(int64_t size = kBigSize) {
    memory.files["BIG.DAT"] = bytes_of(size);
    drive_a.total_bytes = 1228800;  // a diskette of drive type 1, as SYSDV3 has it
    programs = [this](const std::string& program, const std::vector<std::string>& arguments) {
      EXPECT_EQ(program, "section-split");
      int status = split_into_sections(*this, arguments);
      if (after_split) after_split(*this);
      return status;
    };
  }
  std::function<void(TestHost&)> after_split;
};

void flip_first_byte(std::string& bytes) { bytes[0] = static_cast<char>(bytes[0] ^ 0x5A); }

struct DivideCase {
  const char* name;
  std::function<void(DivideHost&)> setup;
  const char* answers;
  int status;
  const char* says;  // on standard output or standard error
  bool section_1_verified;
  const char* never_says = "note:";
};

// Every way a diskette can fail the divide: each is told with its cause,
// never as written and verified, and Enter tries again.
TEST(Divide, SaysWhyEachDisketteFailsAndNeverCallsItVerified) {
  const DivideCase cases[] = {
      {"two diskettes", [](DivideHost&) {}, "\n\n", kDone, "BIG.DAT divided onto 2 diskettes", true},
      {"drive A: not mapped", [](DivideHost& h) { h.drive_a_mapped = false; }, "", kRefused,
       "SYSDV3: drive A: is not mapped", false},
      {"no such file", [](DivideHost& h) { h.memory.files.erase("BIG.DAT"); }, "", kRefused,
       "SYSDV3: BIG.DAT is not there (no such file)", false},
      {"a full diskette", [](DivideHost& h) { h.drive_a.free_bytes = 1000000; }, "\n", kStopped,
       "FILSEC1.DAT was not written: the diskette in drive A: has 1000000 bytes free, 1107968 are needed", false},
      {"a write-protected diskette", [](DivideHost& h) { h.drive_a.read_only = true; }, "\n", kStopped,
       "FILSEC1.DAT was not written: the diskette in drive A: is write-protected (read-only)", false},
      {"a folder this process may not write", [](DivideHost& h) { h.drive_a.write_refused = EACCES; }, "\n", kStopped,
       "the diskette in drive A: cannot be written: Permission denied", false},
      {"a medium that cannot be examined", [](DivideHost& h) { h.drive_a_refusal = FsStatus::critical_error(EIO); },
       "\n", kStopped, "drive A: (/media/floppy) cannot be examined: Input/output error", false},
      {"a medium that reports no size", [](DivideHost& h) { h.drive_a.total_bytes = 0; }, "\n\n", kDone,
       "FILSEC1.DAT written to A: and verified, 1106944 bytes", true, "note:"},
      {"a medium of another drive type", [](DivideHost& h) { h.drive_a.total_bytes = 1474560; }, "\n\n", kDone,
       "note: the medium in drive A: holds 1474560 bytes; drive type 1 is a 5.25-inch drive", true, "never"},
      {"ENOSPC at the section, then another diskette",
       [](DivideHost& h) { h.faults.add({Call::kWrite, "A:\\FILSEC1.DAT", 0, FsStatus::failure(31, ENOSPC)}); },
       "\n\nY\n\n", kDone,
       "FILSEC1.DAT was not written: cannot write A:\\FILSEC1.DAT (/media/floppy/FILSEC1.DAT): No space left on device",
       true},
      {"EIO at the section's sync",
       [](DivideHost& h) { h.faults.add({Call::kSync, "A:\\FILSEC1.DAT", 0, FsStatus::critical_error(EIO)}); }, "\n",
       kStopped, "cannot write A:\\FILSEC1.DAT (/media/floppy/FILSEC1.DAT): Input/output error", false},
      {"EIO at the checksum file",
       [](DivideHost& h) { h.faults.add({Call::kWrite, "A:\\FILSEC1.SUM", 0, FsStatus::critical_error(EIO)}); }, "\n",
       kStopped, "cannot write A:\\FILSEC1.SUM (/media/floppy/FILSEC1.SUM): Input/output error", false},
      {"ENOSPC at the job record",
       [](DivideHost& h) { h.faults.add({Call::kOpen, "A:\\FILSEC1.JOB", 0, FsStatus::failure(31, ENOSPC)}); }, "\n",
       kStopped, "cannot write A:\\FILSEC1.JOB (/media/floppy/FILSEC1.JOB): No space left on device", false},
      {"EIO reading the section back",
       [](DivideHost& h) { h.faults.add({Call::kRead, "A:\\FILSEC1.DAT", 0, FsStatus::critical_error(EIO)}); }, "\n",
       kStopped, "cannot read back A:\\FILSEC1.DAT (/media/floppy/FILSEC1.DAT): Input/output error", false},
      {"a medium that gives back other bytes",
       [](DivideHost& h) { h.medium_changes["A:\\FILSEC1.DAT"] = flip_first_byte; }, "\n", kStopped,
       "A:\\FILSEC1.DAT read back differs from what was written", false},
      {"a medium that gives back more bytes",
       [](DivideHost& h) { h.medium_changes["A:\\FILSEC1.DAT"] = [](std::string& b) { b += '\0'; }; }, "\n",
       kStopped, "A:\\FILSEC1.DAT read back differs from what was written", false},
      {"a medium that gives back fewer bytes",
       [](DivideHost& h) { h.medium_changes["A:\\FILSEC1.DAT"] = [](std::string& b) { b.pop_back(); }; }, "\n",
       kStopped, "A:\\FILSEC1.DAT read back differs from what was written", false},
      {"section-split fails", [](DivideHost& h) { h.programs = [](auto&, auto&) { return 2; }; }, "", kStopped,
       "section-split ended with exit status 2; nothing was written to diskettes", false},
      {"section-split cannot start", [](DivideHost& h) { h.programs = nullptr; }, "", kStopped,
       "section-split could not be started: No such file or directory", false},
      {"a section that differs in a byte",
       [](DivideHost& h) { h.after_split = [](TestHost& t) { flip_first_byte(t.memory.files["FILSEC2.DAT"]); }; }, "",
       kStopped, "the sections of section-split do not give back BIG.DAT; nothing was written to diskettes", false},
      {"a section a record short",
       [](DivideHost& h) { h.after_split = [](TestHost& t) { t.memory.files["FILSEC2.DAT"].resize(512); }; }, "",
       kStopped, "the sections of section-split do not give back BIG.DAT", false},
      {"a section missing", [](DivideHost& h) { h.after_split = [](TestHost& t) { t.memory.files.erase("FILSEC6.DAT"); }; },
       "", kStopped, "section-split left no FILSEC6.DAT", false},
      {"interrupted reading the file", [](DivideHost& h) { h.interrupt_at_open = "BIG.DAT"; }, "\n\n", kStopped,
       "SYSDV3: interrupted while BIG.DAT was read", false},
      {"interrupted checking the sections", [](DivideHost& h) { h.interrupt_at_open = "FILSEC1.DAT"; }, "\n\n",
       kStopped, "SYSDV3: interrupted while FILSEC1.DAT was read", false},
      {"interrupted writing the section", [](DivideHost& h) { h.interrupt_at_open = "A:\\FILSEC1.DAT"; }, "\n",
       kStopped, "FILSEC1.DAT was not written: interrupted while FILSEC1.DAT was read", false},
      {"interrupted at the job record", [](DivideHost& h) { h.interrupt_at_open = "A:\\FILSEC1.JOB"; }, "\n",
       kStopped, "FILSEC1.DAT was not written: interrupted while FILSEC1.DAT was read", false},
      {"stopped at the first diskette", [](DivideHost&) {}, "", kStopped,
       "stopped: no section is on a diskette; FILSEC1.DAT and FILSEC2.DAT are not written", false},
      {"stopped at the second diskette", [](DivideHost&) {}, "\n", kStopped,
       "stopped: FILSEC1.DAT is on its diskette; FILSEC2.DAT is not written", true},
  };
  for (const DivideCase& c : cases) {
    SCOPED_TRACE(c.name);
    DivideHost host;
    c.setup(host);
    ScriptedOperator op(c.answers);
    EXPECT_EQ(sysdv3(host, op.op(), kArgument), c.status);
    EXPECT_NE((op.out() + op.err()).find(c.says), std::string::npos) << op.out() << op.err();
    EXPECT_EQ(op.out().find("FILSEC1.DAT written to A: and verified") != std::string::npos, c.section_1_verified)
        << op.out();
    EXPECT_EQ((op.out() + op.err()).find(c.never_says), std::string::npos) << op.out();
    EXPECT_EQ(host.memory.files.count("SPLITPAD.DAT"), 0u) << "the padded copy stays behind";
  }
}

// What reaches the diskettes: each section with its checksum file and job
// record, the short tail padded with zero bytes to a whole record.
TEST(Divide, PutsEachSectionWithItsCompanionsAndPadsTheTailWithZeroBytes) {
  DivideHost host;
  ScriptedOperator op("\n\n");
  ASSERT_EQ(sysdv3(host, op.op(), kArgument), kDone) << op.err();
  const std::string big = host.memory.files["BIG.DAT"];
  EXPECT_EQ(host.memory.files["A:\\FILSEC1.DAT"], big.substr(0, kSectionBytes));
  EXPECT_EQ(host.memory.files["A:\\FILSEC2.DAT"], big.substr(kSectionBytes) + std::string(24, '\0'));
  JobRecord job;
  ASSERT_TRUE(parse_job_record(host.memory.files["A:\\FILSEC2.JOB"], &job));
  EXPECT_EQ(job.file_name, "BIG.DAT");
  EXPECT_EQ(job.size, kBigSize);
  EXPECT_EQ(job.this_section, 2);
  ASSERT_EQ(job.sections.size(), 2u);
  EXPECT_EQ(job.sections[1].size, 1024);
  EXPECT_EQ(host.memory.files["A:\\FILSEC2.SUM"].substr(64), "  FILSEC2.DAT\n");
  EXPECT_NE(op.out().find("dividing a copy padded with 24 zero bytes (SPLITPAD.DAT)"), std::string::npos);
  EXPECT_EQ(host.started, std::vector<std::string>{"section-split INFILE1=SPLITPAD.DAT DVPARM=NUL"});
}

// A section file already on the diskette is replaced only at Y: any other
// answer, a bare Enter among them, asks again, and N asks for another
// diskette.
TEST(Divide, OverwritesASectionOnTheDisketteOnlyAtY) {
  struct {
    const char* answers;
    int status;
    int asked;
    bool overwritten;
  } cases[] = {
      {"\nY\n\n", kDone, 1, true},
      {"\ny\n\n", kDone, 1, true},
      {"\nN\n", kStopped, 1, false},
      {"\nn\n", kStopped, 1, false},
      {"\n\nN\n", kStopped, 2, false},
      {"\nyes\nno\nN\n", kStopped, 3, false},
      {"\n\n", kStopped, 2, false},
      {"\n", kStopped, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    DivideHost host;
    host.memory.files["A:\\FILSEC1.DAT"] = "OLD";
    ScriptedOperator op(c.answers);
    EXPECT_EQ(sysdv3(host, op.op(), kArgument), c.status);
    int asked = 0;
    for (size_t at = 0; (at = op.out().find("A:\\FILSEC1.DAT is already on this diskette (3 bytes). Overwrite it?", at)) !=
                        std::string::npos;
         ++at)
      ++asked;
    EXPECT_EQ(asked, c.asked) << op.out();
    EXPECT_EQ(host.memory.files["A:\\FILSEC1.DAT"] != "OLD", c.overwritten);
  }
}

// The room a replaced section frees counts towards what the new one needs.
TEST(Divide, CountsTheRoomOfTheFilesItReplaces) {
  DivideHost host;
  for (const char* extension : {"DAT", "SUM", "JOB"})
    host.memory.files["A:\\" + section_file(1, extension)] = std::string(extension == std::string("DAT") ? kSectionBytes : 100, 'x');
  host.drive_a.free_bytes = 4096;
  ScriptedOperator op("\nY\n\n");
  EXPECT_EQ(sysdv3(host, op.op(), kArgument), kDone) << op.err();
}

// A file of more than six sections is refused before anything is read.
TEST(Divide, RefusesAFileLargerThanSixSections) {
  DivideHost host(kLargestDivided + 1);
  ScriptedOperator op("");
  EXPECT_EQ(sysdv3(host, op.op(), kArgument), kRefused);
  EXPECT_NE(op.err().find("BIG.DAT is 9999873 bytes: 1 byte more than six sections hold"), std::string::npos)
      << op.err();
  EXPECT_TRUE(host.started.empty());
}

}  // namespace
}  // namespace procedures
