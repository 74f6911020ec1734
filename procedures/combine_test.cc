#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

using Diskettes = std::map<std::string, std::string>;  // A:\FILSECn.DAT, .SUM and .JOB of every section

// The diskettes of a divide of `bytes` as `name` (two sections and a short
// tail, as the divide makes them).
Diskettes divided(const std::string& name, const std::string& bytes) {
  TestHost host;
  host.memory.files[name] = bytes;
  host.programs = [&host](const std::string&, const std::vector<std::string>& arguments) {
    return testing::split_into_sections(host, arguments);
  };
  ScriptedOperator op("\n\n");
  std::string field = name + std::string(12 - name.size(), ' ');
  EXPECT_EQ(sysdv3(host, op.op(), "INFILE1=" + field + "."), kDone) << op.err();
  Diskettes diskettes;
  for (const auto& [path, content] : host.memory.files)
    if (path.rfind("A:\\", 0) == 0) diskettes[path] = content;
  return diskettes;
}

const std::string& big() {
  static const std::string bytes = testing::bytes_of(kSectionBytes + 1000);
  return bytes;
}
const Diskettes& big_diskettes() {
  static const Diskettes diskettes = divided("BIG.DAT", big());
  return diskettes;
}
const Diskettes& other_diskettes() {
  static const Diskettes diskettes = divided("OTHER.DAT", testing::bytes_of(kSectionBytes + 1000, 99));
  return diskettes;
}

// The combine request: bounds in positions 12-29.
std::string request(int64_t lower = 1, int64_t upper = 999999999) {
  char bounds[32];
  std::snprintf(bounds, sizeof bounds, "%09lld%09lld", static_cast<long long>(lower), static_cast<long long>(upper));
  return std::string("FILSEC1 DAT") + bounds + "BIG     DAT" + std::string(10, '0') + "1\r\n";
}

struct JoinHost : TestHost {
  JoinHost() {
    memory.files = big_diskettes();
    memory.files["DVPARM.DAT"] = request();
    programs = [this](const std::string& program, const std::vector<std::string>& arguments) {
      EXPECT_EQ(program, "section-join");
      return section_join(*this, arguments);
    };
  }
  std::function<int(TestHost&, const std::vector<std::string>&)> section_join = testing::join_section;
};

std::string join_argument(int n) { return "INFILE1=FILSEC" + std::to_string(n) + " .DAT,INFILE2=BIG     .DAT"; }

struct Step {
  int section;
  int status;
};

struct JoinCase {
  const char* name;
  std::function<void(JoinHost&)> setup;
  std::vector<Step> steps;
  const char* says;        // by the last step, on standard output or standard error
  std::string to_file;     // what BIG.DAT then holds; "<missing>" none
};

void flip_byte(std::string& bytes) { bytes[100] = static_cast<char>(bytes[100] ^ 0x5A); }

// Each join checks its section and its place before it touches the to-file,
// and a join that goes wrong leaves the to-file as it was.
TEST(Join, JoinsOnlyAWholeSectionInItsPlaceAndUndoesAFailedJoin) {
  const std::string first = big().substr(0, kSectionBytes);
  const JoinCase cases[] = {
      {"both in order", [](JoinHost&) {}, {{1, kDone}, {2, kDone}}, "BIG.DAT rebuilt: 1107944 bytes, checksum matches",
       big()},
      {"the first", [](JoinHost&) {}, {{1, kDone}}, "FILSEC1.DAT joined onto BIG.DAT, 1106944 bytes (section 1 of 2)",
       first},
      {"out of order", [](JoinHost&) {}, {{2, kRefused}},
       "BIG.DAT holds nothing of this job yet, so section 1 (FILSEC1.DAT) comes next. Nothing was joined.",
       "<missing>"},
      {"twice", [](JoinHost&) {}, {{1, kDone}, {1, kRefused}},
       "BIG.DAT holds section 1 of this job (1106944 bytes), so section 2 (FILSEC2.DAT) comes next.", first},
      {"after the whole file", [](JoinHost&) {}, {{1, kDone}, {2, kDone}, {2, kRefused}},
       "BIG.DAT already holds the whole rebuilt file; nothing comes next", big()},
      {"a section of another job",
       [](JoinHost& h) {
         for (const char* extension : {"DAT", "SUM", "JOB"})
           h.memory.files["A:\\" + section_file(2, extension)] = other_diskettes().at("A:\\" + section_file(2, extension));
       },
       {{1, kDone}, {2, kRefused}},
       "BIG.DAT holds 1106944 bytes that are not the first sections of this job (OTHER.DAT, 1107944 bytes)", first},
      {"a damaged section", [](JoinHost& h) { flip_byte(h.memory.files["A:\\FILSEC1.DAT"]); }, {{1, kRefused}},
       "A:\\FILSEC1.DAT is damaged: its checksum differs from the one in A:\\FILSEC1.SUM; BIG.DAT is untouched",
       "<missing>"},
      {"a damaged section without its checksum file, caught at the next",
       [](JoinHost& h) {
         flip_byte(h.memory.files["A:\\FILSEC1.DAT"]);
         h.memory.files.erase("A:\\FILSEC1.SUM");
       },
       {{1, kDone}, {2, kRefused}}, "BIG.DAT holds 1106944 bytes that are not the first sections of this job", ""},
      {"a damaged last section without its checksum file",
       [](JoinHost& h) {
         flip_byte(h.memory.files["A:\\FILSEC2.DAT"]);
         h.memory.files.erase("A:\\FILSEC2.SUM");
       },
       {{1, kDone}, {2, kRefused}}, "BIG.DAT rebuilt: 1107944 bytes, checksum differs from BIG.DAT's", ""},
      {"a section whose size is not its job record's",
       [](JoinHost& h) {
         h.memory.files["A:\\FILSEC1.DAT"].resize(kSectionBytes - 512);
         h.memory.files.erase("A:\\FILSEC1.SUM");
       },
       {{1, kRefused}}, "A:\\FILSEC1.DAT is 1106432 bytes, its job record says 1106944", "<missing>"},
      {"without a job record", [](JoinHost& h) { h.memory.files.erase("A:\\FILSEC1.JOB"); }, {{1, kDone}},
       "FILSEC1.DAT joined onto BIG.DAT, 1106944 bytes\n", first},
      {"a job record that is not one", [](JoinHost& h) { h.memory.files["A:\\FILSEC1.JOB"] = "JOB\n"; }, {{1, kRefused}},
       "A:\\FILSEC1.JOB is not a job record", "<missing>"},
      {"a checksum file that is not one", [](JoinHost& h) { h.memory.files["A:\\FILSEC1.SUM"] = "x\n"; }, {{1, kRefused}},
       "A:\\FILSEC1.SUM is not a checksum file", "<missing>"},
      {"EIO reading the section",
       [](JoinHost& h) { h.faults.add({Call::kRead, "A:\\FILSEC1.DAT", 0, FsStatus::critical_error(EIO)}); },
       {{1, kRefused}}, "cannot read A:\\FILSEC1.DAT (/media/floppy/FILSEC1.DAT): Input/output error", "<missing>"},
      {"EIO reading the checksum file",
       [](JoinHost& h) { h.faults.add({Call::kRead, "A:\\FILSEC1.SUM", 0, FsStatus::critical_error(EIO)}); },
       {{1, kRefused}}, "cannot read A:\\FILSEC1.SUM (/media/floppy/FILSEC1.SUM): Input/output error", "<missing>"},
      {"EIO reading the job record",
       [](JoinHost& h) { h.faults.add({Call::kRead, "A:\\FILSEC1.JOB", 0, FsStatus::critical_error(EIO)}); },
       {{1, kRefused}}, "cannot read A:\\FILSEC1.JOB (/media/floppy/FILSEC1.JOB): Input/output error", "<missing>"},
      {"section-join fails half way",
       [](JoinHost& h) {
         h.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
           const bool second = !t.memory.files["BIG.DAT"].empty();
           testing::join_section(t, arguments);
           if (!second) return 0;
           t.memory.files["BIG.DAT"].resize(kSectionBytes + 4096);
           return 1;
         };
       },
       {{1, kDone}, {2, kStopped}}, "section-join ended with exit status 1; BIG.DAT is as it was before", first},
      {"section-join adds too little",
       [](JoinHost& h) {
         h.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
           testing::join_section(t, arguments);
           t.memory.files["BIG.DAT"].resize(kSectionBytes - 512);
           return 0;
         };
       },
       {{1, kStopped}}, "section-join added 1106432 bytes, not 1106944; BIG.DAT is as it was before", "<missing>"},
      {"section-join cannot start", [](JoinHost& h) { h.programs = nullptr; }, {{1, kStopped}},
       "section-join could not be started: No such file or directory; BIG.DAT is as it was before", "<missing>"},
      {"the cut after the last fails",
       [](JoinHost& h) { h.faults.add({Call::kTruncate, "BIG.DAT", 0, FsStatus::failure(31, ENOSPC)}); },
       {{1, kDone}, {2, kStopped}}, "SYSCB2: cannot cut BIG.DAT: No space left on device",
       big() + std::string(24, '\0')},
      {"interrupted checking the section", [](JoinHost& h) { h.interrupt_at_open = "A:\\FILSEC1.DAT"; },
       {{1, kStopped}}, "SYSCB2: interrupted: nothing was joined", "<missing>"},
      {"interrupted checking the order",
       [](JoinHost& h) { h.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
           t.interrupt_at_open = "BIG.DAT";
           return testing::join_section(t, arguments);
         }; },
       {{1, kDone}, {2, kStopped}}, "SYSCB2: interrupted: nothing was joined", ""},
      {"interrupted at the final comparison",
       [](JoinHost& h) { h.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
           if (!t.memory.files["BIG.DAT"].empty()) t.interrupt_at_open = "BIG.DAT";
           return testing::join_section(t, arguments);
         }; },
       {{1, kDone}, {2, kStopped}}, "SYSCB2: interrupted while BIG.DAT was read", big()},
      {"no request", [](JoinHost& h) { h.memory.files.erase("DVPARM.DAT"); }, {{1, kRefused}},
       "DVPARM.DAT (the request of combine-prompt) cannot be read: cannot open DVPARM.DAT: file not found",
       "<missing>"},
      {"the section not on the diskette", [](JoinHost& h) { h.memory.files.erase("A:\\FILSEC1.DAT"); },
       {{1, kStopped}}, "A:\\FILSEC1.DAT is not on the diskette in drive A:", "<missing>"},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    JoinHost host;
    c.setup(host);
    std::string said;
    for (const Step& step : c.steps) {
      ScriptedOperator op("\n");
      EXPECT_EQ(syscb2(host, op.op(), join_argument(step.section)), step.status) << op.out() << op.err();
      said = op.out() + op.err();
    }
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    const auto to = host.memory.files.find("BIG.DAT");
    const std::string held = to == host.memory.files.end() ? "<missing>" : to->second;
    if (!c.to_file.empty()) EXPECT_TRUE(held == c.to_file) << held.size() << " bytes, not " << c.to_file.size();
  }
}

// A to-file that ends in the end-of-file mark loses the mark to the first
// record, and gets it back when the join is undone.
TEST(Join, PutsBackTheEndMarkThatAFailedJoinWroteOver) {
  JoinHost host;
  host.memory.files.erase("A:\\FILSEC1.JOB");
  host.memory.files["BIG.DAT"] = "TEXT\x1A";
  host.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
    testing::join_section(t, arguments);
    return 1;
  };
  ScriptedOperator op("\n");
  EXPECT_EQ(syscb2(host, op.op(), join_argument(1)), kStopped);
  EXPECT_EQ(host.memory.files["BIG.DAT"], "TEXT\x1A");
}

// Only part of a section: joined, said so, without the checks that need
// the whole of it.
TEST(Join, SaysThatAPartialRangeHasNoOrderCheck) {
  JoinHost host;
  host.memory.files["DVPARM.DAT"] = request(513, 1024);
  ScriptedOperator op("\n");
  host.section_join = [](TestHost& t, const std::vector<std::string>&) {
    t.memory.files["BIG.DAT"] += std::string(512, 'r');
    return 0;
  };
  EXPECT_EQ(syscb2(host, op.op(), join_argument(2)), kDone) << op.err();
  EXPECT_NE(op.out().find("The range 513 to 1024 covers only part of FILSEC2.DAT: no order check"), std::string::npos)
      << op.out();
}

}  // namespace
}  // namespace procedures
