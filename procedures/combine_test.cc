#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "procedures/checksum.h"
#include "procedures/job_record.h"
#include "procedures/join_request.h"
#include "procedures/procedures.h"
#include "procedures/testing/scripted_operator.h"
#include "procedures/testing/test_bytes.h"
#include "procedures/testing/test_host.h"

namespace procedures {
namespace {

using fw::FsStatus;
using fw::testing::Call;
using testing::ScriptedOperator;
using testing::TestHost;
using testing::bytes_of;
using testing::hex_of;

// Two sections, the second one short of a whole record: 24 bytes of
// padding.
constexpr int64_t kBigSize = kSectionBytes + 1000;
constexpr char kJoinSecond[] = "INFILE1=FILSEC2 .DAT,INFILE2=BIG     .DAT";
constexpr char kJoinFirst[] = "INFILE1=FILSEC1 .DAT,INFILE2=BIG     .DAT";

std::string request(int64_t lower, int64_t upper) {
  char bounds[32];
  std::snprintf(bounds, sizeof bounds, "%09lld%09lld", static_cast<long long>(lower), static_cast<long long>(upper));
  return "FILSEC2 DAT" + std::string(bounds) + "BIG     DAT";
}

// A divide job of BIG.DAT on two diskettes, the second in drive A:, and the
// to-file holding section 1; section-join played as it joins: the records
// of the request's bounds appended.
struct JoinHost : TestHost {
  explicit JoinHost(unsigned seed = 7) {
    big = bytes_of(kBigSize, seed);
    sections = {big.substr(0, kSectionBytes), big.substr(kSectionBytes) + std::string(24, '\0')};
    job.file_name = "BIG.DAT";
    job.size = kBigSize;
    job.checksum = hex_of(big);
    for (const std::string& section : sections)
      job.sections.push_back({static_cast<int64_t>(section.size()), hex_of(section)});
    insert(2);
    memory.files["DVPARM.DAT"] = request(512, 999999999);
    memory.files["BIG.DAT"] = sections[0];
    programs = [this](const std::string& program, const std::vector<std::string>& arguments) {
      EXPECT_EQ(program, "section-join");
      const std::string from = memory.files[arguments.at(0).substr(8)];
      JoinBounds bounds;
      EXPECT_TRUE(parse_join_bounds(memory.files["DVPARM.DAT"], &bounds));
      RecordRange records = records_in(bounds, static_cast<int64_t>(from.size()));
      std::string added = from.substr(static_cast<size_t>((records.first - 1) * kRecordBytes),
                                      static_cast<size_t>(records.count * kRecordBytes));
      if (join_changes) return join_changes(added);
      memory.files[arguments.at(1).substr(8)] += added;
      return 0;
    };
  }
  // Diskette n of the job in drive A:.
  void insert(int n) {
    for (const char* extension : {"DAT", "SUM", "JOB"}) memory.files.erase("A:\\" + section_file(2, extension));
    JobRecord record = job;
    record.this_section = n;
    memory.files["A:\\" + section_file(n)] = sections[n - 1];
    memory.files["A:\\" + section_file(n, "SUM")] = checksum_line(job.sections[n - 1].checksum, section_file(n));
    memory.files["A:\\" + section_file(n, "JOB")] = format_job_record(record);
  }
  fw::FsStatus lock_folder_of(std::string_view dos_path, std::unique_ptr<RunLock>* lock) override {
    if (folder_locked) return FsStatus::failure(fw::dos::kLockViolation, EWOULDBLOCK);
    return TestHost::lock_folder_of(dos_path, lock);
  }

  std::string big;
  std::vector<std::string> sections;
  JobRecord job;
  bool folder_locked = false;
  // section-join done otherwise: what it does with the records it would add.
  std::function<int(const std::string& added)> join_changes;
};

enum class ToFile {
  kUnchanged,
  kRebuilt,
  kAbsent,
  kAsSaid,  // what the message says it holds
};

struct JoinCase {
  const char* name;
  std::function<void(JoinHost&)> setup;
  const char* answers;
  int status;
  const char* says;  // on standard output or standard error
  ToFile after;
  const char* argument = kJoinSecond;
};

// Every way a join can go: the to-file is the rebuilt file, or exactly
// what it was, and the message says which.
TEST(Join, JoinsOnlyWhatItCheckedAndUndoesEveryFailedJoinExactly) {
  auto damage = [](JoinHost& h) { h.memory.files["A:\\FILSEC2.DAT"][100] ^= 1; };
  auto no_job = [](JoinHost& h) { h.memory.files.erase("A:\\FILSEC2.JOB"); };
  auto half_join = [](JoinHost& h) {
    h.join_changes = [&h](const std::string& added) {
      h.memory.files["BIG.DAT"] += added.substr(0, 512);
      return 1;
    };
  };
  const JoinCase cases[] = {
      {"the last section", [](JoinHost&) {}, "\n", kDone, "BIG.DAT rebuilt: 1107944 bytes, checksum matches",
       ToFile::kRebuilt},
      {"a damaged section", damage, "\n", kRefused,
       "A:\\FILSEC2.DAT is damaged or of another job: its checksum differs from the one in A:\\FILSEC2.JOB; BIG.DAT "
       "is untouched",
       ToFile::kUnchanged},
      {"a damaged section without its checksum file",
       [&](JoinHost& h) {
         damage(h);
         h.memory.files.erase("A:\\FILSEC2.SUM");
       },
       "\n", kRefused, "A:\\FILSEC2.DAT is damaged or of another job", ToFile::kUnchanged},
      {"an older job's section beside this job's record",
       [](JoinHost& h) { h.memory.files["A:\\FILSEC2.DAT"] = JoinHost(9).sections[1]; }, "\n", kRefused,
       "is damaged or of another job", ToFile::kUnchanged},
      {"a section of another size than its record's",
       [](JoinHost& h) { h.memory.files["A:\\FILSEC2.DAT"] += std::string(512, 'x'); }, "\n", kRefused,
       "A:\\FILSEC2.DAT is 1536 bytes, its job record says 1024 (this diskette holds section 2 of 2 of BIG.DAT)",
       ToFile::kUnchanged},
      {"no job record, agreed", no_job, "\nY\n", kDone, "FILSEC2.DAT joined onto BIG.DAT, 1024 bytes", ToFile::kUnchanged},
      {"no job record, refused", no_job, "\nN\n", kStopped, "stopped: nothing was joined", ToFile::kUnchanged},
      {"no job record, the input ends", no_job, "\n", kStopped,
       "No job record A:\\FILSEC2.JOB beside A:\\FILSEC2.DAT: nothing can check the order of the sections or the size "
       "of the rebuilt file; only the section's checksum (A:\\FILSEC2.SUM) is checked.",
       ToFile::kUnchanged},
      {"no job record, damaged against its checksum file",
       [&](JoinHost& h) {
         no_job(h);
         damage(h);
       },
       "\nY\n", kRefused, "A:\\FILSEC2.DAT is damaged: its checksum differs from the one in A:\\FILSEC2.SUM",
       ToFile::kUnchanged},
      {"no job record and no checksum file",
       [&](JoinHost& h) {
         no_job(h);
         h.memory.files.erase("A:\\FILSEC2.SUM");
       },
       "\n", kStopped, "and without A:\\FILSEC2.SUM not even the section's checksum", ToFile::kUnchanged},
      {"a job record whose name holds control bytes",
       [](JoinHost& h) {
         h.job.file_name = "BIG\x1b]0;owned\x07\x01.DAT";
         h.insert(2);
         h.memory.files["BIG.DAT"] = "";
       },
       "\n", kRefused, "FILSEC2.DAT is section 2 of 2 of BIG^[]0;owned^G^A.DAT, but BIG.DAT holds nothing of this job",
       ToFile::kUnchanged},
      {"a job record whose size overflows",
       [](JoinHost& h) {
         std::string& text = h.memory.files["A:\\FILSEC2.JOB"];
         text.replace(text.find("SECTION 2 1024"), 14, "SECTION 2 9223372036854775807");
       },
       "\n", kRefused, "A:\\FILSEC2.JOB is not a job record", ToFile::kUnchanged},
      {"a checksum file too large to be one",
       [&](JoinHost& h) {
         no_job(h);
         h.memory.files["A:\\FILSEC2.SUM"] = std::string(5000, 'a');
       },
       "\n", kRefused, "A:\\FILSEC2.SUM is 5000 bytes, more than such a file can be (4096): refused unread",
       ToFile::kUnchanged},
      {"the wrong diskette, then S",
       [](JoinHost& h) { h.insert(1); }, "\nS\n", kStopped,
       "A:\\FILSEC2.DAT is not on the diskette in drive A: (this diskette holds section 1 of 2 of BIG.DAT)",
       ToFile::kUnchanged},
      {"a range that selects no record", [](JoinHost& h) { h.memory.files["DVPARM.DAT"] = request(999, 512); }, "",
       kRefused, "the range 999 to 512 selects no record; nothing was joined, BIG.DAT is untouched",
       ToFile::kUnchanged},
      {"a second join into the folder", [](JoinHost& h) { h.folder_locked = true; }, "\n", kRefused,
       "another join into the folder of BIG.DAT is running; nothing was joined, BIG.DAT is untouched",
       ToFile::kUnchanged},
      {"the to-file cannot be examined",
       [](JoinHost& h) { h.faults.add({Call::kOpen, "BIG.DAT", 0, FsStatus::critical_error(EIO)}); }, "\n", kRefused,
       "cannot examine BIG.DAT: Input/output error; nothing was joined", ToFile::kUnchanged},
      {"EIO reading the section",
       [](JoinHost& h) { h.faults.add({Call::kRead, "A:\\FILSEC2.DAT", 0, FsStatus::critical_error(EIO)}); }, "\n",
       kRefused, "cannot read A:\\FILSEC2.DAT (/media/floppy/FILSEC2.DAT): Input/output error", ToFile::kUnchanged},
      {"interrupted reading the section", [](JoinHost& h) { h.interrupt_at_open = "A:\\FILSEC2.DAT"; }, "\n",
       kStopped, "interrupted: nothing was joined", ToFile::kUnchanged},
      {"section-join fails halfway", half_join, "\n", kStopped,
       "section-join ended with exit status 1; BIG.DAT is as it was before", ToFile::kUnchanged},
      {"section-join joins other bytes",
       [](JoinHost& h) {
         h.join_changes = [&h](std::string added) {
           added[0] ^= 1;
           h.memory.files["BIG.DAT"] += added;
           return 0;
         };
       },
       "\n", kStopped, "the joined records read back differ from the section's; BIG.DAT is as it was before",
       ToFile::kUnchanged},
      {"section-join cannot start", [](JoinHost& h) { h.programs = nullptr; }, "\n", kStopped,
       "section-join could not be started: No such file or directory; BIG.DAT is as it was before",
       ToFile::kUnchanged},
      {"the undo fails",
       [&](JoinHost& h) {
         half_join(h);
         h.faults.add({Call::kTruncate, "BIG.DAT", 0, FsStatus::critical_error(EIO)});
       },
       "\n", kStopped,
       "BIG.DAT could not be put back (cannot cut BIG.DAT: Input/output error): it now holds 1107456 bytes; its first "
       "1106944 bytes are the ones it had",
       ToFile::kAsSaid},
      {"a failed first join onto no file",
       [&](JoinHost& h) {
         h.insert(1);
         h.memory.files.erase("BIG.DAT");
         half_join(h);
       },
       "\n", kStopped, "section-join ended with exit status 1; BIG.DAT is not there, as before", ToFile::kAbsent,
       kJoinFirst},
      {"every section and the padding: a crash before the cut",
       [](JoinHost& h) { h.memory.files["BIG.DAT"] = h.sections[0] + h.sections[1]; }, "\n", kDone,
       "BIG.DAT held every section of BIG.DAT and the padding of the last, from a join that ended before its cut: cut "
       "back to 1107944 bytes",
       ToFile::kRebuilt},
      {"the first bytes of this section: a join that did not end",
       [](JoinHost& h) { h.memory.files["BIG.DAT"] = h.sections[0] + h.sections[1].substr(0, 512); }, "\n", kDone,
       "BIG.DAT held the first 512 bytes of FILSEC2.DAT after the sections before it, from a join that did not end: "
       "cut back to 1106944 bytes",
       ToFile::kRebuilt},
      {"the whole rebuilt file", [](JoinHost& h) { h.memory.files["BIG.DAT"] = h.big; }, "\n", kRefused,
       "BIG.DAT already holds the whole rebuilt file; nothing comes next", ToFile::kRebuilt},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    JoinHost host;
    c.setup(host);
    const bool had = host.memory.files.count("BIG.DAT") != 0;
    const std::string before = had ? host.memory.files["BIG.DAT"] : "";
    ScriptedOperator op(c.answers);
    EXPECT_EQ(syscb2(host, op.op(), c.argument), c.status) << op.out() << op.err();
    EXPECT_NE((op.out() + op.err()).find(c.says), std::string::npos) << op.out() << op.err();
    EXPECT_EQ((op.out() + op.err()).find('\x1b'), std::string::npos) << "a control byte reached the terminal";
    host.faults.clear();
    if (c.after == ToFile::kAbsent) EXPECT_EQ(host.memory.files.count("BIG.DAT"), 0u);
    if (c.after == ToFile::kUnchanged && c.status != kDone) EXPECT_TRUE(host.memory.files["BIG.DAT"] == before);
    if (c.after == ToFile::kAsSaid) EXPECT_TRUE(host.memory.files["BIG.DAT"].starts_with(before));
    if (c.after == ToFile::kRebuilt) EXPECT_TRUE(host.memory.files["BIG.DAT"] == host.big);
    for (const auto& [name, bytes] : host.memory.files)
      EXPECT_FALSE(name.ends_with(".$$$")) << name << " stays behind";
  }
}

// A range over part of a section joins those records of the copy checked.
TEST(Join, APartialRangeJoinsTheRecordsOfTheCheckedCopy) {
  JoinHost host;
  host.insert(1);
  host.memory.files.erase("BIG.DAT");
  host.memory.files["DVPARM.DAT"] = request(1024, 2048);
  ScriptedOperator op("\n");
  ASSERT_EQ(syscb2(host, op.op(), kJoinFirst), kDone) << op.err();
  EXPECT_TRUE(host.memory.files["BIG.DAT"] == host.sections[0].substr(512, 1536));
  EXPECT_NE(op.out().find("covers only part of FILSEC1.DAT"), std::string::npos) << op.out();
  EXPECT_EQ(host.started.size(), 1u);
  EXPECT_EQ(host.started[0], "section-join INFILE1=SYSCB2.$$$ INFILE2=BIG.DAT");
}

}  // namespace
}  // namespace procedures
