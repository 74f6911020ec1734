// The divide with recovery diskettes, through the test host: after the
// sections, each recovery block on a diskette of its own, written and read
// back as a section is, kept on a rerun, and able to rebuild the sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "procedures/arguments.h"
#include "procedures/checksum.h"
#include "procedures/job_record.h"
#include "procedures/procedures.h"
#include "procedures/recovery_code.h"
#include "procedures/testing/batch_programs.h"
#include "procedures/testing/scripted_operator.h"
#include "procedures/testing/test_host.h"

namespace procedures {
namespace {

using fw::FsStatus;
using testing::bytes_of;
using testing::hex_of;
using testing::ScriptedOperator;
using testing::TestHost;

using Diskette = std::map<std::string, std::string>;

// Drive A: with an operator who takes each diskette out once its job
// record is in place and puts in an empty one (or what `next` gives) at
// the next prompt; the diskettes taken out are on the shelf, in order.
struct RecoveryHost : TestHost {
  explicit RecoveryHost(int64_t size) {
    memory.files["BIG.DAT"] = bytes_of(size);
    drive_a.total_bytes = 1474560;
    drive_a.free_bytes = 1457664;
    programs = [this](const std::string&, const std::vector<std::string>& arguments) {
      return testing::split_into_sections(*this, arguments);
    };
  }

  FsStatus hold_folder(std::string_view folder, std::unique_ptr<FolderHold>* hold) override {
    hold->reset();
    if (folder == ".") return FsStatus::success();
    if (job_record_put) {
      job_record_put = false;
      shelf.push_back(take_out());
    }
    ++inserted;
    if (next) {
      for (auto& [name, bytes] : next(*this)) memory.files[name] = bytes;
    }
    return FsStatus::success();
  }
  FsStatus rename(std::string_view from, std::string_view to) override {
    job_record_put = job_record_put || to.substr(to.size() - 4) == ".JOB";
    return TestHost::rename(from, to);
  }

  Diskette take_out() {
    Diskette diskette;
    for (auto file = memory.files.begin(); file != memory.files.end();)
      if (file->first.rfind("A:\\", 0) == 0) {
        diskette[file->first] = file->second;
        file = memory.files.erase(file);
      } else {
        ++file;
      }
    return diskette;
  }
  // Every diskette written: those on the shelf and the one in the drive.
  std::vector<Diskette> written() {
    std::vector<Diskette> all = shelf;
    if (Diskette last = take_out(); !last.empty()) all.push_back(last);
    return all;
  }

  std::function<Diskette(RecoveryHost&)> next;  // what the operator puts in at the next prompt
  int inserted = 0;
  std::vector<Diskette> shelf;

 private:
  bool job_record_put = false;
};

FileToDivide big(int recovery, int only_section = 0, int only_recovery = 0) {
  FileToDivide file;
  file.dos_path = "BIG.DAT";
  file.file_name = "BIG.DAT";
  file.drive_type = 2;
  file.recovery = recovery;
  file.only_section = only_section;
  file.only_recovery = only_recovery;
  file.private_work = true;
  return file;
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Sections of 1 to 6, the last one shorter or longer than the others, each
// with 1 to 3 recovery diskettes: every diskette holds its file, checksum
// and record, recovery block 1 is the XOR of the sections, and any M lost
// sections come back from the recovery blocks written.
TEST(RecoveryDivide, PutsEachRecoveryBlockOnItsOwnDisketteAfterTheSections) {
  const int64_t largest_for_type_2 = 5 * kSectionBytes + 1456128;
  const struct {
    int64_t size;
    int recovery;
  } cases[] = {
      {1000, 1},
      {2 * kSectionBytes + 700, 2},
      {2 * kSectionBytes + 700, 3},
      {largest_for_type_2, 3},
      {largest_for_type_2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes, " << c.recovery << " recovery diskettes");
    RecoveryHost host(c.size);
    const std::vector<int64_t> sizes = planned_sections(c.size);
    const int k = static_cast<int>(sizes.size());
    ScriptedOperator op(std::string(static_cast<size_t>(k + c.recovery), '\n'));
    ASSERT_EQ(divide_file(host, op.op(), "divide-job", big(c.recovery)), kDone) << op.out() << op.err();
    const std::string out = op.out();
    for (int r = 1; r <= c.recovery; ++r) {
      const std::string prompt = "Insert recovery diskette " + std::to_string(r) + " of " + std::to_string(c.recovery) +
                                 " in drive A: and press Enter";
      EXPECT_EQ(count_of(out, prompt), 1) << out;
      EXPECT_LT(out.find("FILSEC" + std::to_string(k) + ".DAT written to A: and verified"), out.find(prompt));
    }
    EXPECT_NE(out.find(" and " + std::to_string(c.recovery) + " recovery diskette"), std::string::npos) << out;

    std::vector<Diskette> diskettes = host.written();
    ASSERT_EQ(static_cast<int>(diskettes.size()), k + c.recovery);
    const int64_t longest = *std::max_element(sizes.begin(), sizes.end());
    std::vector<std::string> blocks(static_cast<size_t>(k + c.recovery));
    for (int n = 1; n <= k + c.recovery; ++n) {
      const bool recovery = n > k;
      const std::string name = recovery ? recovery_file(n - k) : section_file(n);
      Diskette& diskette = diskettes[static_cast<size_t>(n - 1)];
      SCOPED_TRACE(name);
      ASSERT_EQ(diskette.size(), 3u) << "the file, its checksum and its record, no temporary left";
      std::string& bytes = blocks[static_cast<size_t>(n - 1)];
      bytes = diskette["A:\\" + name];
      EXPECT_EQ(diskette["A:\\" + name.substr(0, 8) + "SUM"], checksum_line(hex_of(bytes), name));
      JobRecord job;
      ASSERT_TRUE(parse_job_record(diskette["A:\\" + name.substr(0, 8) + "JOB"], &job));
      EXPECT_EQ(job.recovery_count, c.recovery);
      EXPECT_EQ(job.this_section, recovery ? 0 : n);
      EXPECT_EQ(job.this_recovery, recovery ? n - k : 0);
      if (recovery) {
        EXPECT_EQ(static_cast<int64_t>(bytes.size()), longest);
        EXPECT_EQ(job.recovery_block.checksum, hex_of(bytes));
      }
      bytes.resize(static_cast<size_t>(longest), '\0');  // a shorter section counts as padded
    }
    std::string parity(static_cast<size_t>(longest), '\0');
    for (int j = 0; j < k; ++j)
      for (size_t i = 0; i < parity.size(); ++i) parity[i] ^= blocks[static_cast<size_t>(j)][i];
    EXPECT_TRUE(blocks[static_cast<size_t>(k)] == parity) << "recovery block 1 is not the XOR of the sections";

    // The last M sections lost: rebuilt from the others and the blocks.
    std::vector<int> lost;
    for (int j = std::max(0, k - c.recovery); j < k; ++j) lost.push_back(j);
    RecoveryCode code(k, c.recovery);
    ASSERT_TRUE(code.plan_rebuild(lost));
    std::vector<uint8_t*> survivors, rebuilt;
    for (int block : code.survivors())
      survivors.push_back(reinterpret_cast<uint8_t*>(blocks[static_cast<size_t>(block)].data()));
    std::vector<std::string> out_blocks(lost.size(), std::string(static_cast<size_t>(longest), '\0'));
    for (std::string& block : out_blocks) rebuilt.push_back(reinterpret_cast<uint8_t*>(block.data()));
    code.rebuild(static_cast<size_t>(longest), survivors.data(), rebuilt.data());
    for (size_t i = 0; i < lost.size(); ++i)
      EXPECT_TRUE(out_blocks[i] == blocks[static_cast<size_t>(lost[i])]) << "section " << lost[i] + 1;
  }
}

// The recovery diskettes as the data diskettes are: a rerun keeps one
// that holds its block, a diskette of the job at another's prompt is
// named, S stops, a bad read-back is told and asked again, and one
// recovery diskette can be written alone.
TEST(RecoveryDivide, ResumesStopsAndWritesOneRecoveryDisketteAlone) {
  constexpr int64_t kSize = kSectionBytes + 1000;  // two sections
  RecoveryHost first(kSize);
  ScriptedOperator first_op("\n\n\n\n");
  ASSERT_EQ(divide_file(first, first_op.op(), "divide-job", big(2)), kDone) << first_op.err();
  const std::vector<Diskette> written = first.written();  // FILSEC1, FILSEC2, FILREC1, FILREC2
  auto diskette = [&written](size_t i) { return [&written, i](RecoveryHost&) { return written[i]; }; };
  const struct {
    const char* name;
    FileToDivide file;
    std::function<Diskette(RecoveryHost&)> next;
    std::function<void(RecoveryHost&)> setup;
    const char* answers;
    int status;
    const char* says;  // on standard output or standard error
  } cases[] = {
      {"stopped at the first recovery diskette", big(2), nullptr, nullptr, "\n\n", kStopped,
       "stopped: FILSEC1.DAT and FILSEC2.DAT are on their diskettes; FILREC1.DAT and FILREC2.DAT are not written"},
      {"stopped at the second", big(2), nullptr, nullptr, "\n\n\nS\n", kStopped,
       "stopped: FILSEC1.DAT, FILSEC2.DAT and FILREC1.DAT are on their diskettes; FILREC2.DAT is not written"},
      {"recovery diskette 2 alone", big(2, 0, 2), nullptr, nullptr, "\n", kDone,
       "Insert recovery diskette 2 of 2 in drive A: and press Enter\nFILREC2.DAT written to A: and verified, "
       "1106944 bytes\nFILREC2.DAT of BIG.DAT written to recovery diskette 2 of 2"},
      {"stopped at recovery diskette 2 written alone", big(2, 0, 2), nullptr, nullptr, "", kStopped,
       "divide-job: stopped: FILREC2.DAT is not written\n"},
      {"recovery diskette 1 again, kept", big(2, 0, 1), diskette(2), nullptr, "\n", kDone,
       "recovery diskette 1 already holds FILREC1.DAT of this job, checked; kept"},
      {"diskette 1 at a recovery diskette's prompt", big(2, 0, 1), diskette(0), nullptr, "\n", kStopped,
       "this is diskette 1 of this job; insert recovery diskette 1"},
      {"a recovery diskette at a section's prompt", big(2, 1), diskette(3), nullptr, "\n", kStopped,
       "this is recovery diskette 2 of this job; insert diskette 1"},
      {"recovery diskette 1 of a job divided with two, at the prompt of a job with one", big(1, 0, 1), diskette(2),
       nullptr, "\nN\n", kStopped, "A:\\FILREC1.DAT is already on this diskette (1106944 bytes). Overwrite it?"},
      {"no such recovery diskette", big(2, 0, 3), nullptr, nullptr, "\n", kRefused,
       "BIG.DAT is divided with 2 recovery diskettes, no recovery diskette 3; nothing was written"},
      {"a recovery block that reads back otherwise", big(1), nullptr,
       [](RecoveryHost& h) { h.medium_changes["A:\\FILREC1.TMD"] = [](std::string& b) { b[0] ^= 1; }; }, "\n\n\n",
       kStopped, "FILREC1.DAT was not written: A:\\FILREC1.DAT read back differs from the recovery block made"},
      {"interrupted writing a recovery block", big(1), nullptr,
       [](RecoveryHost& h) { h.interrupt_at_open = "A:\\FILREC1.TMD"; }, "\n\n\n", kStopped,
       "interrupted while writing FILREC1.DAT to A: (nothing of FILREC1.DAT is kept on the diskette): FILSEC1.DAT "
       "and FILSEC2.DAT are on their diskettes; FILREC1.DAT is not written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecoveryHost host(kSize);
    host.next = c.next;
    if (c.setup) c.setup(host);
    ScriptedOperator op(c.answers);
    EXPECT_EQ(divide_file(host, op.op(), "divide-job", c.file), c.status) << op.out() << op.err();
    EXPECT_NE((op.out() + op.err()).find(c.says), std::string::npos) << op.out() << op.err();
  }
}

}  // namespace
}  // namespace procedures
