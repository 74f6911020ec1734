// combine-job --check of a job with recovery diskettes, through the test
// host: a job divided onto a medium that takes its diskettes side by side,
// then spoilt, and checked with the operator's answers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jobs/combine_command.h"
#include "jobs/job_options.h"
#include "jobs/job_session.h"
#include "procedures/arguments.h"
#include "procedures/job_record.h"
#include "procedures/procedures.h"
#include "procedures/recovery_check.h"
#include "procedures/testing/batch_programs.h"
#include "procedures/testing/scripted_operator.h"
#include "procedures/testing/test_host.h"

namespace jobs {
namespace {

using procedures::testing::TestHost;
using DosFiles = std::map<std::string, std::string>;

// Drive A: as a divide of a file of three sections with two recovery
// diskettes leaves a medium that takes them side by side.
const DosFiles& divided() {
  // Divided once, at the first call, and shared after that; a test that spoils files has to work
  // on its own copy.
  static const DosFiles files = [] {
    TestHost host;
    // 64 MiB, room for the files of all five diskettes at once.
    host.drive_a.total_bytes = host.drive_a.free_bytes = 64 << 20;
    // Two full sections and 3000 bytes more, so the divide needs a third one.
    host.memory.files["BIG.DAT"] = procedures::testing::bytes_of(2 * procedures::kSectionBytes + 3000);
    // The split runs in this process on the test host, in place of a child program.
    host.programs = [&host](const std::string&, const std::vector<std::string>& arguments) {
      return procedures::testing::split_into_sections(host, arguments);
    };
    procedures::FileToDivide file;
    file.dos_path = file.file_name = "BIG.DAT";
    file.drive_type = 2;
    file.recovery = 2;
    file.private_work = true;
    // One Enter for each of the three sections and two recovery diskettes.
    procedures::testing::ScriptedOperator op(std::string(5, '\n'));
    EXPECT_EQ(procedures::divide_file(host, op.op(), "divide-job", file), procedures::kDone) << op.err();
    DosFiles on_a;
    // rfind from position 0 matches at the start of the name alone, so this keeps what is on A:
    // and drops the rest, BIG.DAT among it.
    for (const auto& [name, bytes] : host.memory.files)
      if (name.rfind("A:\\", 0) == 0) on_a[name] = bytes;
    return on_a;
  }();
  return files;
}

// Changes one bit and keeps the length, so that the checksum and not the size has to tell. The
// string must hold at least 8 bytes.
void flip(std::string& bytes) { bytes[7] = static_cast<char>(bytes[7] ^ 1); }

// Each case spoils a copy of the divided diskettes, runs the whole command in check mode with
// scripted answers, and looks at the exit status and the lines. The files all stay on A: together,
// so a plain Enter finds the diskette asked for unless the case has spoilt it.
TEST(RecoveryCheck, SaysOfEachDisketteWhetherItIsWholeAndWhetherTheFileCanBeRebuilt) {
  const struct {
    const char* name;
    std::function<void(DosFiles&)> spoil;
    const char* answers;  // the first for diskette 1, which tells the job
    int status;
    std::vector<std::string> says;
  } cases[] = {
      {"whole",
       nullptr,
       "\n\n\n\n\n",
       procedures::kDone,
       {"diskette 3 of 3 (FILSEC3.DAT of BIG.DAT): whole\n",
        "recovery diskette 2 of 2 (FILREC2.DAT of BIG.DAT): whole\n",
        "all 3 diskettes and 2 recovery diskettes of BIG.DAT are whole"}},
      {"diskette 2 lost",
       nullptr,
       "\nL\n\n\n\n",
       procedures::kRefused,
       {"diskette 2 of 3 (FILSEC2.DAT of BIG.DAT): missing (lost)", "diskette 2 of 3 of BIG.DAT is not whole",
        "BIG.DAT can be rebuilt: diskette 2 from one of recovery diskettes 1, 2"}},
      {"a damaged section and a damaged recovery block",
       [](DosFiles& a) {
         // One section and one recovery block are bad, which leaves recovery diskette 2 for the
         // one lost section: the file can still be rebuilt.
         flip(a["A:\\FILSEC3.DAT"]);
         flip(a["A:\\FILREC1.DAT"]);
       },
       "\n\n\n\n\n",
       procedures::kRefused,
       {"recovery diskette 1 of 2 (FILREC1.DAT of BIG.DAT): FILREC1.DAT is damaged: its checksum differs",
        "diskette 3 of 3 and recovery diskette 1 of 2 of BIG.DAT are not whole",
        "BIG.DAT can be rebuilt: diskette 3 from recovery diskette 2\n"}},
      {"more lost than recovery diskettes whole",
       nullptr,
       "\nL\nL\nL\n\n",
       procedures::kRefused,
       {"diskettes 2 and 3 of 3 and recovery diskette 1 of 2 of BIG.DAT are not whole",
        "BIG.DAT cannot be rebuilt: 2 lost, 1 recovery diskette\n"}},
      {"a recovery block cut short",
       [](DosFiles& a) { a["A:\\FILREC2.DAT"].resize(512); },
       "\n\n\n\n\n",
       procedures::kRefused,
       {"FILREC2.DAT is 512 bytes, the block's checksum record says 1106944",
        "BIG.DAT can be rebuilt: every diskette of its sections is whole"}},
      {"a recovery diskette without its job record",
       [](DosFiles& a) { a.erase("A:\\FILREC2.JOB"); },
       "\n\n\n\n\n",
       procedures::kRefused,
       {"recovery diskette 2 of 2 (FILREC2.DAT of BIG.DAT): its checksum record FILREC2.JOB is missing"}},
      {"a wrong checksum file",
       [](DosFiles& a) { a["A:\\FILREC1.SUM"] = std::string(64, '0') + "  FILREC1.DAT\n"; },
       "\n\n\n\n\n",
       procedures::kRefused,
       {"FILREC1.SUM gives another checksum than the block's checksum record"}},
      {"a recovery diskette of another job, then lost",
       [](DosFiles& a) {
         std::string& record = a["A:\\FILREC1.JOB"];
         // The text replaced is 12 characters long. With another file name the record is no longer
         // of this job, so the first Enter at recovery diskette 1 is turned down and the case
         // needs one answer more, the L.
         record.replace(record.find("FILE BIG.DAT"), 12, "FILE OTHER.DAT");
       },
       "\n\n\n\nL\n\n",
       procedures::kRefused,
       {"this is not recovery diskette 1: this diskette holds section 1 of 3 of BIG.DAT",
        "recovery diskette 1 of 2 (FILREC1.DAT of BIG.DAT): missing (lost)",
        "BIG.DAT can be rebuilt: every diskette of its sections is whole"}},
      {"stopped at a recovery diskette",
       nullptr,
       "\n\n\nS\n",
       procedures::kStopped,
       {"stopped: recovery diskette 1 of 2 (FILREC1.DAT of BIG.DAT) and those after it were not checked"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // On the heap because the session takes the host over; the files are put in place before that.
    auto host = std::make_unique<TestHost>();
    host->drive_a.total_bytes = host->drive_a.free_bytes = 64 << 20;
    DosFiles a = divided();
    // The cases with nullptr leave the function empty, and calling an empty one would throw.
    if (c.spoil) c.spoil(a);
    for (const auto& [name, bytes] : a) host->memory.files[name] = bytes;
    // Declared before the session, so that they outlive it and the pointers it is given stay good.
    std::string said, complained;
    JobSession session("combine-job", false, std::move(host), c.answers, &said, &complained);
    CombineOptions options;
    options.mode = CombineOptions::Mode::kCheck;
    EXPECT_EQ(run_combine_command(session, options), c.status) << said << complained;
    // Both outputs are searched as one text, so a case does not tell on which of them a line came
    // out.
    for (const std::string& line : c.says)
      EXPECT_NE((said + complained).find(line), std::string::npos) << line << "\n" << said << complained;
  }
}

// Of the record only the file name is set: the numbers in the verdict come from the two lists. One
// lost with two whole leaves a choice ("one of"), as many whole as lost names them all, and with
// fewer whole than lost the file cannot be rebuilt.
TEST(RecoveryCheck, NamesTheDiskettesThatRebuildTheLostOnes) {
  procedures::JobRecord job;
  job.file_name = "BIG.DAT";
  const struct {
    std::vector<int> lost, whole;
    const char* says;
  } cases[] = {
      {{4}, {1, 2}, "BIG.DAT can be rebuilt: diskette 4 from one of recovery diskettes 1, 2"},
      {{4}, {2}, "BIG.DAT can be rebuilt: diskette 4 from recovery diskette 2"},
      {{1, 4}, {1, 2, 3}, "BIG.DAT can be rebuilt: diskettes 1 and 4 from two of recovery diskettes 1, 2, 3"},
      {{1, 4, 5}, {1, 2, 3}, "BIG.DAT can be rebuilt: diskettes 1, 4 and 5 from recovery diskettes 1, 2, 3"},
      {{2, 3, 4}, {1, 2}, "BIG.DAT cannot be rebuilt: 3 lost, 2 recovery diskettes"},
      {{2}, {}, "BIG.DAT cannot be rebuilt: 1 lost, 0 recovery diskettes"},
  };
  for (const auto& c : cases) EXPECT_EQ(procedures::rebuild_verdict(job, c.lost, c.whole), c.says);
}

}  // namespace
}  // namespace jobs
