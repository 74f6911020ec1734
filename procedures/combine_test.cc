/*
 * Checks how a divided file is put back together one section at a time on a simulated host, and
 * that a join which is refused, interrupted or broken leaves the file being rebuilt in a known
 * state. The input diskettes come from the real divide procedure, run once and cached. A test
 * copies them into a fresh in-memory host, damages files or plants faults there, feeds scripted
 * operator answers to the join, and then compares the status, the text said and the bytes left
 * behind. The program that appends records is replaced by a callback on the host, so a case can
 * make it fail, write wrong bytes or change files while it runs. Later tests hand a record of
 * checked bytes, or an already checked copy, from one step to the next and measure when the join
 * relies on it and when it reads again.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "layouts/join_range.h"
#include "procedures/arguments.h"
#include "procedures/checked_copy.h"
#include "procedures/checked_to_file.h"
#include "procedures/checksum.h"
#include "procedures/job_record.h"
#include "procedures/procedures.h"
#include "procedures/testing/batch_programs.h"
#include "procedures/testing/scripted_operator.h"
#include "procedures/testing/test_host.h"

namespace procedures {
namespace {

using fw::FsStatus;
using fw::testing::Call;
using testing::hex_of;
using testing::ScriptedOperator;
using testing::TestHost;

using Diskettes = std::map<std::string, std::string>;  // A:\FILSECn.DAT, .SUM and .JOB of every section

// The diskettes of a divide of `bytes` as `name` (two sections and a short
// tail, as the divide makes them).
Diskettes divided(const std::string& name, const std::string& bytes) {
  // Runs the real divide rather than building the files by hand, so the checksum files and job
  // records have exactly the form the join has to read.
  TestHost host;
  host.memory.files[name] = bytes;
  host.drive_a.total_bytes = host.drive_a.free_bytes = 64 << 20;  // a stick: every section side by side
  // The callback refers to the local host, which is fine because the host calls it only while this
  // function runs.
  host.programs = [&host](const std::string&, const std::vector<std::string>& arguments) {
    return testing::split_into_sections(host, arguments);
  };
  ScriptedOperator op("\n\n");
  // Pads the name to 12 characters before the closing dot: "BIG.DAT" has 7 and gets 5 blanks. A
  // name longer than 12 would wrap the unsigned subtraction to a huge length and make the string
  // constructor throw.
  std::string field = name + std::string(12 - name.size(), ' ');
  // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and does not
  // compile in a function that returns one.
  EXPECT_EQ(divide_on_drive_type_1(host, op.op(), "INFILE1=" + field + "."), kDone) << op.err();
  Diskettes diskettes;
  for (const auto& [path, content] : host.memory.files)
    if (path.rfind("A:\\", 0) == 0) diskettes[path] = content;
  return diskettes;
}

// Built on first use and then shared by the tests as a const reference. The extra 1000 bytes make
// a second section that is not a whole number of 512-byte records, which is what forces padding
// and the final cut.
const std::string& big() {
  static const std::string bytes = testing::bytes_of(kSectionBytes + 1000);
  return bytes;
}
// The divide runs once, at the first call. Callers copy the map before changing files, so one case
// cannot spoil the diskettes of the next.
const Diskettes& big_diskettes() {
  static const Diskettes diskettes = divided("BIG.DAT", big());
  return diskettes;
}
// Same size as the first file but other bytes and another name, so its sections are consistent in
// themselves and differ from the first job in content, not in length.
const Diskettes& other_diskettes() {
  static const Diskettes diskettes = divided("OTHER.DAT", testing::bytes_of(kSectionBytes + 1000, 99));
  return diskettes;
}

// The combine request: bounds in positions 12-29.
std::string request(int64_t lower = 1, int64_t upper = 999999999) {
  // Two fields of nine digits and the terminating zero need 19 bytes. The width in the format is a
  // minimum: a bound above 999999999 would take a tenth digit and shift the fields behind it.
  char bounds[32];
  std::snprintf(bounds, sizeof bounds, "%09lld%09lld", static_cast<long long>(lower), static_cast<long long>(upper));
  // The request names FILSEC1 whichever section is joined; the tests pick the section through the
  // argument instead, and use the request for its bounds. The eleven characters of the first name
  // put the bounds at position 12.
  return std::string("FILSEC1 DAT") + bounds + "BIG     DAT" + std::string(10, '0') + "1\r\n";
}

// Holds both diskettes of the big file in drive A: at once and no BIG.DAT, so a case can join
// sections in whatever order it likes without changing diskettes. A case changes the host after
// construction and before the first join.
struct JoinHost : TestHost {
  JoinHost() {
    // Assigns a copy of the cached map, so damage done by a case stays inside its own host.
    memory.files = big_diskettes();
    memory.files["DVPARM.DAT"] = request();
    // Captures this, so the host must stay where it was built and not be copied or moved. The
    // callback looks up section_join at the moment of the call, which is why a case can replace it
    // after construction, or between two joins.
    programs = [this](const std::string& program, const std::vector<std::string>& arguments) {
      EXPECT_EQ(program, "section-join");
      return section_join(*this, arguments);
    };
  }
  // What the append program does and the exit status it gives. Setting programs to null instead
  // plays a program that cannot be started at all.
  std::function<int(TestHost&, const std::vector<std::string>&)> section_join = testing::join_section;
};

// The base name is padded to eight characters, so "FILSEC1" gets one blank before the dot. That
// holds for a section number of one digit.
std::string join_argument(int n) { return "INFILE1=FILSEC" + std::to_string(n) + " .DAT,INFILE2=BIG     .DAT"; }

// One call of the join: the section asked for and the status it must return. The steps of a case
// run on the same host, so what one step leaves in BIG.DAT is what the next one finds.
struct Step {
  int section;
  int status;
};

// One row of the first table. The setup runs once, before the first step, so a fault planted there
// has to name a file or call that the earlier steps do not trip over. An empty to_file would skip
// the comparison of the contents, which is why a missing file has its own marker.
struct JoinCase {
  const char* name;
  std::function<void(JoinHost&)> setup;
  std::vector<Step> steps;
  const char* says;     // by the last step, on standard output or standard error
  std::string to_file;  // what BIG.DAT then holds; "<missing>" none
};

// The mask is not zero, so the byte is sure to change, whatever it held, while the length stays
// the same; a second call puts the old value back. The string must have more than 100 bytes.
void flip_byte(std::string& bytes) { bytes[100] = static_cast<char>(bytes[100] ^ 0x5A); }

// Each join checks its section and its place before it touches the to-file,
// and a join that goes wrong leaves the to-file as it was.
TEST(Join, JoinsOnlyAWholeSectionInItsPlaceAndUndoesAFailedJoin) {
  // What BIG.DAT must hold after the first join, and again after a second join that was refused or
  // undone: 1106944 bytes, that is 2162 records of 512.
  const std::string first = big().substr(0, kSectionBytes);
  // clang-format off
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
      {"after the whole file", [](JoinHost&) {}, {{1, kDone}, {2, kDone}, {2, kDone}},
       "BIG.DAT already holds the whole rebuilt file; nothing comes next", big()},
      {"a section of another job",
       [](JoinHost& h) {
         // Replaces the data, the checksum file and the job record together. The section then
         // agrees with its own records, and what gives it away is that the bytes already in
         // BIG.DAT are not the first section of that other job.
         for (const char* extension : {"DAT", "SUM", "JOB"})
           h.memory.files["A:\\" + section_file(2, extension)] = other_diskettes().at("A:\\" + section_file(2, extension));
       },
       {{1, kDone}, {2, kRefused}},
       "BIG.DAT holds 1106944 bytes that are not the first sections of this job (OTHER.DAT, 1107944 bytes)", first},
      {"a damaged section", [](JoinHost& h) { flip_byte(h.memory.files["A:\\FILSEC1.DAT"]); }, {{1, kRefused}},
       "A:\\FILSEC1.DAT is damaged or of another job: its checksum differs from the one in A:\\FILSEC1.JOB; BIG.DAT "
       "is untouched",
       "<missing>"},
      {"a damaged section without its checksum file, caught by its job record",
       [](JoinHost& h) {
         flip_byte(h.memory.files["A:\\FILSEC1.DAT"]);
         // With the checksum file gone, the checksum in the job record is what is left to find the
         // damage.
         h.memory.files.erase("A:\\FILSEC1.SUM");
       },
       {{1, kRefused}}, "A:\\FILSEC1.DAT is damaged or of another job", "<missing>"},
      {"a damaged last section without its checksum file",
       [](JoinHost& h) {
         // Damages the second section, so the first join succeeds and the refusal of the second
         // must leave those 1106944 bytes alone.
         flip_byte(h.memory.files["A:\\FILSEC2.DAT"]);
         h.memory.files.erase("A:\\FILSEC2.SUM");
       },
       {{1, kDone}, {2, kRefused}}, "A:\\FILSEC2.DAT is damaged or of another job", first},
      {"a section whose size is not its job record's",
       [](JoinHost& h) {
         // Cuts off one whole record, 1106944 - 512 = 1106432 bytes, so the file is still a whole
         // number of records and the size in the job record is what shows the loss.
         h.memory.files["A:\\FILSEC1.DAT"].resize(kSectionBytes - 512);
         h.memory.files.erase("A:\\FILSEC1.SUM");
       },
       {{1, kRefused}}, "A:\\FILSEC1.DAT is 1106432 bytes, its job record says 1106944", "<missing>"},
      {"without a job record, the input ends at the question",
       [](JoinHost& h) { h.memory.files.erase("A:\\FILSEC1.JOB"); }, {{1, kStopped}}, "stopped: nothing was joined",
       "<missing>"},
      {"a job record that is not one", [](JoinHost& h) { h.memory.files["A:\\FILSEC1.JOB"] = "JOB\n"; }, {{1, kRefused}},
       "A:\\FILSEC1.JOB is not a job record", "<missing>"},
      {"a checksum file that is not one, without a job record",
       [](JoinHost& h) {
         h.memory.files["A:\\FILSEC1.SUM"] = "x\n";
         // Removing the job record leaves the checksum file as the one thing to check the section
         // against, so its bad contents have to be noticed.
         h.memory.files.erase("A:\\FILSEC1.JOB");
       },
       {{1, kRefused}},
       "A:\\FILSEC1.SUM is not a checksum file", "<missing>"},
      {"EIO reading the section",
       [](JoinHost& h) { h.faults.add({Call::kRead, "A:\\FILSEC1.DAT", 0, FsStatus::critical_error(EIO)}); },
       {{1, kRefused}}, "cannot read A:\\FILSEC1.DAT (/media/floppy/FILSEC1.DAT): Input/output error", "<missing>"},
      {"EIO reading the checksum file, without a job record",
       [](JoinHost& h) {
         h.faults.add({Call::kRead, "A:\\FILSEC1.SUM", 0, FsStatus::critical_error(EIO)});
         // Without the job record the join needs the checksum file, and so runs into the read
         // error planted on it.
         h.memory.files.erase("A:\\FILSEC1.JOB");
       },
       {{1, kRefused}}, "cannot read A:\\FILSEC1.SUM (/media/floppy/FILSEC1.SUM): Input/output error", "<missing>"},
      {"EIO reading the job record",
       [](JoinHost& h) { h.faults.add({Call::kRead, "A:\\FILSEC1.JOB", 0, FsStatus::critical_error(EIO)}); },
       {{1, kRefused}}, "cannot read A:\\FILSEC1.JOB (/media/floppy/FILSEC1.JOB): Input/output error", "<missing>"},
      {"section-join fails half way",
       [](JoinHost& h) {
         h.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
           // Has to be asked before the records are appended, since BIG.DAT is not empty
           // afterwards. It is false in the first join, which must succeed so that the second has
           // something to undo.
           const bool second = !t.memory.files["BIG.DAT"].empty();
           testing::join_section(t, arguments);
           if (!second) return 0;
           // Leaves 4096 bytes behind section 1 although section 2 has 1024. The undo therefore
           // has to go back to the length before the join, and cannot just take off the length of
           // the section.
           t.memory.files["BIG.DAT"].resize(kSectionBytes + 4096);
           return 1;
         };
       },
       {{1, kDone}, {2, kStopped}}, "section-join ended with exit status 1; BIG.DAT is as it was before", first},
      {"section-join adds too little",
       [](JoinHost& h) {
         h.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
           testing::join_section(t, arguments);
           // Reports success with one record missing: 1106432 bytes where 1106944 are due. An exit
           // status of 0 is thus not enough for the join; it must look at how much the file grew.
           t.memory.files["BIG.DAT"].resize(kSectionBytes - 512);
           return 0;
         };
       },
       {{1, kStopped}}, "section-join added 1106432 bytes, not 1106944; BIG.DAT is not there, as before", "<missing>"},
      {"section-join cannot start", [](JoinHost& h) { h.programs = nullptr; }, {{1, kStopped}},
       "section-join could not be started: No such file or directory; BIG.DAT is not there, as before", "<missing>"},
      {"the cut after the last fails",
       [](JoinHost& h) { h.faults.add({Call::kTruncate, "BIG.DAT", 0, FsStatus::failure(31, ENOSPC)}); },
       {{1, kDone}, {2, kStopped}}, "SYSCB2: cannot cut BIG.DAT: No space left on device",
       big() + std::string(24, '\0')},
      {"interrupted checking the section", [](JoinHost& h) { h.interrupt_at_open = "A:\\FILSEC1.DAT"; },
       {{1, kStopped}}, "SYSCB2: interrupted: nothing was joined", "<missing>"},
      {"interrupted once the to-file is looked at",
       [](JoinHost& h) {
         // Puts section 1 in place directly instead of joining it, so the interruption set below
         // strikes while section 2 is being checked against the to-file and not in an earlier
         // join.
         h.memory.files["BIG.DAT"] = big().substr(0, kSectionBytes);
         h.interrupt_at_open = "BIG.DAT";
       },
       {{2, kStopped}}, "SYSCB2: interrupted: nothing was joined", big().substr(0, kSectionBytes)},
      {"interrupted reading the joined records back",
       [](JoinHost& h) { h.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
           // Set from inside the append program, so the opens of BIG.DAT before it pass
           // undisturbed and the interruption strikes the read-back that follows. The records are
           // already in the file by then, so it must be undone and not just abandoned.
           t.interrupt_at_open = "BIG.DAT";
           return testing::join_section(t, arguments);
         }; },
       {{1, kStopped}},
       "the joined records cannot be read back: interrupted while BIG.DAT was read; BIG.DAT is not there, as before",
       "<missing>"},
      {"interrupted at the final comparison",
       [](JoinHost& h) { h.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
           // BIG.DAT holds bytes only when the second join gets here, so the first one completes
           // and the second is interrupted. Its undo must return to the first section, not to a
           // missing file.
           if (!t.memory.files["BIG.DAT"].empty()) t.interrupt_at_open = "BIG.DAT";
           return testing::join_section(t, arguments);
         }; },
       {{1, kDone}, {2, kStopped}},
       "the joined records cannot be read back: interrupted while BIG.DAT was read; BIG.DAT is as it was before",
       first},
      {"no request", [](JoinHost& h) { h.memory.files.erase("DVPARM.DAT"); }, {{1, kRefused}},
       "DVPARM.DAT (the request of combine-prompt) cannot be read: cannot open DVPARM.DAT: file not found",
       "<missing>"},
      {"the section not on the diskette", [](JoinHost& h) { h.memory.files.erase("A:\\FILSEC1.DAT"); },
       {{1, kStopped}}, "A:\\FILSEC1.DAT is not on the diskette in drive A:", "<missing>"},
  };
  // clang-format on
  for (const JoinCase& c : cases) {
    // Adds the name of the case to failure messages, which would otherwise all point at the same
    // lines of the loop.
    SCOPED_TRACE(c.name);
    JoinHost host;
    c.setup(host);
    std::string said;
    for (const Step& step : c.steps) {
      // A new operator for each step: one empty line answers the prompt for the diskette, and a
      // further question finds the input at its end.
      ScriptedOperator op("\n");
      EXPECT_EQ(join_section_file(host, op.op(), join_argument(step.section)), step.status) << op.out() << op.err();
      // Overwritten by each step, so the text looked for below must come from the last one.
      said = op.out() + op.err();
    }
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    // Looks the file up with find, because operator[] would create an empty BIG.DAT and hide that
    // it is missing.
    const auto to = host.memory.files.find("BIG.DAT");
    const std::string held = to == host.memory.files.end() ? "<missing>" : to->second;
    if (!c.to_file.empty()) {
      // Compares inside EXPECT_TRUE and prints the two sizes, so a failure does not write more
      // than a megabyte of binary data to the log.
      EXPECT_TRUE(held == c.to_file) << held.size() << " bytes, not " << c.to_file.size();
    }
  }
}

// A to-file that ends in the end-of-file mark loses the mark to the first
// record, and gets it back when the join is undone.
TEST(Join, PutsBackTheEndMarkThatAFailedJoinWroteOver) {
  JoinHost host;
  // With a job record the join would compare BIG.DAT with the first sections of the job and refuse
  // these five bytes. Without one it asks the operator instead.
  host.memory.files.erase("A:\\FILSEC1.JOB");
  host.memory.files["BIG.DAT"] = "TEXT\x1A";
  host.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
    testing::join_section(t, arguments);
    // Appends the whole section and then reports failure. Cutting BIG.DAT back to five bytes would
    // not be enough, as the fifth byte then belongs to the section; the mark itself has to be
    // written again.
    return 1;
  };
  // The empty line answers the prompt for the diskette, and Y agrees to go on without a job
  // record.
  ScriptedOperator op("\nY\n");
  EXPECT_EQ(join_section_file(host, op.op(), join_argument(1)), kStopped);
  EXPECT_NE(op.err().find("section-join ended with exit status 1; BIG.DAT is as it was before"), std::string::npos)
      << op.err();
  EXPECT_EQ(host.memory.files["BIG.DAT"], "TEXT\x1A");
}

// A join run by a tool speaks as the tool, or gives its reasons alone:
// the argument refused and the join stopped alike.
TEST(Join, SpeaksAsTheToolThatRunsIt) {
  // The first row lacks the second file name and fails on the argument; the other two have a good
  // argument and stop at the prompt. The null speaker must give the same reason with no name in
  // front.
  struct {
    const char* speaker;
    const char* argument;
    const char* said;
  } cases[] = {
      {"combine-job", "INFILE1=FILSEC1.DAT", "combine-job: the argument \"INFILE1=FILSEC1.DAT\" is refused"},
      {"combine-job", "INFILE1=FILSEC1.DAT,INFILE2=BIG.DAT", "combine-job: stopped: nothing was joined"},
      {nullptr, "INFILE1=FILSEC1.DAT,INFILE2=BIG.DAT", "stopped: nothing was joined"},
  };
  for (const auto& c : cases) {
    JoinHost host;
    ScriptedOperator op("");  // the input ends at the prompt for the diskette
    // The two kinds of failure end with different statuses, so the loop asks just that the join is
    // not done and leaves the distinction to the text.
    EXPECT_NE(join_section_file(host, op.op(), c.argument, nullptr, c.speaker), kDone);
    // The message must begin with the expected words, not merely contain them; otherwise a
    // speaker's name printed in the null row would go unnoticed.
    EXPECT_EQ(op.err().rfind(c.said, 0), 0u) << op.err();
  }
}

// Only part of a section: joined, said so, without the checks that need
// the whole of it.
TEST(Join, SaysThatAPartialRangeHasNoOrderCheck) {
  JoinHost host;
  // Bytes 513 to 1024 are the second record of a section. FILSEC2 has 1024 bytes, so half of it is
  // selected.
  host.memory.files["DVPARM.DAT"] = request(513, 1024);
  ScriptedOperator op("\n");
  // Appends bytes 512 to 1023 of whatever file the join names as INFILE1, the one record in the
  // range.
  host.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
    t.memory.files["BIG.DAT"] += t.memory.files[testing::argument_value(arguments, "INFILE1")].substr(512, 512);
    return 0;
  };
  // BIG.DAT does not exist here, and a whole section 2 would be refused as out of order. That this
  // join is done shows that the order check is left out for a partial range.
  EXPECT_EQ(join_section_file(host, op.op(), join_argument(2)), kDone) << op.err();
  EXPECT_NE(op.out().find("The range 513 to 1024 covers only part of FILSEC2.DAT: no order check"), std::string::npos)
      << op.out();
}

// ---- The checks of a join against its job record, on a fixture that puts
// the second diskette of BIG.DAT in drive A: with section 1 already joined.

constexpr int64_t kBigSize = kSectionBytes + 1000;
// A plain character array, because the rows of the table below keep a const char* and must not
// point into a temporary string.
constexpr char kJoinSecond[] = "INFILE1=FILSEC2 .DAT,INFILE2=BIG     .DAT";
constexpr char kJoinFirst[] = "INFILE1=FILSEC1 .DAT,INFILE2=BIG     .DAT";

// A divide job of BIG.DAT on two diskettes, the second in drive A:, and the
// to-file holding section 1; section-join played as it joins: the records
// of the request's bounds appended.
struct SecondDisketteHost : TestHost {
  // Another seed gives a job of the same file name and sizes but with other bytes; a case uses
  // that to put an older section beside the current record.
  explicit SecondDisketteHost(unsigned seed = 7) {
    big = testing::bytes_of(kBigSize, seed);
    // The last 1000 bytes are filled up with 24 zeros to 1024, two whole records. A finished join
    // has to cut those 24 bytes off again.
    sections = {big.substr(0, kSectionBytes), big.substr(kSectionBytes) + std::string(24, '\0')};
    job.file_name = "BIG.DAT";
    job.size = kBigSize;
    // Taken over the file without the padding, while the checksums of the sections below include
    // it. That is why the whole-file comparison can succeed only after the cut.
    job.checksum = hex_of(big);
    for (const std::string& section : sections)
      job.sections.push_back({static_cast<int64_t>(section.size()), hex_of(section)});
    // Needs sections and job to be complete, since it writes the section, its checksum line and
    // the record from them.
    insert(2);
    // A lower bound of 512 still lies in record 1, so the range covers whole sections and the
    // checks for order stay in force.
    memory.files["DVPARM.DAT"] = request(512, 999999999);
    memory.files["BIG.DAT"] = sections[0];
    // Captures this, so the host must not be copied or moved after construction.
    programs = [this](const std::string& program, const std::vector<std::string>& arguments) {
      EXPECT_EQ(program, "section-join");
      // Takes off "INFILE1=", eight characters. The contents are copied, so appending to another
      // entry of the map cannot disturb them.
      const std::string from = memory.files[arguments.at(0).substr(8)];
      join_range::Bounds bounds;
      // The bounds are read when the program runs, so a case may change DVPARM.DAT after the host
      // is built.
      EXPECT_TRUE(join_range::read_bounds(memory.files["DVPARM.DAT"], &bounds));
      const int64_t records = join_range::records_copied(bounds, static_cast<int64_t>(from.size()));
      // Record numbers start at 1, so the offset is one less times 512. With bounds 1024 to 2048
      // the first record is 2: the copy starts at byte 512 and takes 3 records, 1536 bytes.
      std::string added = from.substr(static_cast<size_t>((join_range::first_record_copied(bounds) - 1) * kRecordBytes),
                                      static_cast<size_t>(records * kRecordBytes));
      // Takes over completely: nothing is appended unless the replacement does it, and its result
      // is the exit status.
      if (join_changes) return join_changes(added);
      memory.files[arguments.at(1).substr(8)] += added;
      return 0;
    };
  }
  // Diskette n of the job in drive A:.
  void insert(int n) {
    // Removes the files of section 2, which the constructor put in, so that insert(1) leaves the
    // drive with diskette 1 alone, as after a change of diskettes.
    for (const char* extension : {"DAT", "SUM", "JOB"}) memory.files.erase("A:\\" + section_file(2, extension));
    // Works on a copy in which just the section number differs. A case that alters job has to call
    // insert again, because the record in the drive is text written at that time.
    JobRecord record = job;
    record.this_section = n;
    // Sections are numbered from 1 and the vector from 0, so n must be 1 or 2 here.
    memory.files["A:\\" + section_file(n)] = sections[n - 1];
    memory.files["A:\\" + section_file(n, "SUM")] = checksum_line(job.sections[n - 1].checksum, section_file(n));
    memory.files["A:\\" + section_file(n, "JOB")] = format_job_record(record);
  }
  // Plays a second join or divide that holds the folder of the to-file. The expected "." shows
  // that the lock is taken on the current directory, where BIG.DAT lies, and not on the diskette.
  fw::FsStatus hold_folder(std::string_view dos_folder, std::unique_ptr<FolderHold>* hold) override {
    EXPECT_EQ(dos_folder, ".");
    if (folder_locked) return FsStatus::failure(fw::dos::kSharingViolation, EWOULDBLOCK);
    return TestHost::hold_folder(dos_folder, hold);
  }

  // Hides the function big() inside this struct; the bytes are those of this host's seed.
  std::string big;
  std::vector<std::string> sections;
  JobRecord job;
  bool folder_locked = false;
  // section-join done otherwise: what it does with the records it would add.
  std::function<int(const std::string& added)> join_changes;
};

// How the loop below judges BIG.DAT. The unchanged contents are compared when the status is not
// kDone; a join that is done under kUnchanged is judged by its status and message.
enum class ToFile {
  kUnchanged,
  kRebuilt,
  kAbsent,
  kAsSaid,  // what the message says it holds
};

// One row: the setup changes a host that is ready to finish the rebuild, and the join runs once.
// In answers the first line goes to the prompt for the diskette and the second to the question
// that may follow.
struct CheckCase {
  const char* name;
  std::function<void(SecondDisketteHost&)> setup;
  const char* answers;
  int status;
  const char* says;  // on standard output or standard error
  ToFile after;
  const char* argument = kJoinSecond;
};

// Every way a join can go: the to-file is the rebuilt file, or exactly
// what it was, and the message says which.
TEST(Join, JoinsOnlyWhatItCheckedAndUndoesEveryFailedJoinExactly) {
  // Flips a single bit, so the length is right and a checksum is needed to notice it.
  auto damage = [](SecondDisketteHost& h) { h.memory.files["A:\\FILSEC2.DAT"][100] ^= 1; };
  auto no_job = [](SecondDisketteHost& h) { h.memory.files.erase("A:\\FILSEC2.JOB"); };
  // Appends one of the two records and fails, so the undo has real bytes to remove. When BIG.DAT
  // is missing the append creates it, and the undo must then delete it. The inner callback is
  // stored in the host it refers to, so the reference lasts as long as it is needed.
  auto half_join = [](SecondDisketteHost& h) {
    h.join_changes = [&h](const std::string& added) {
      h.memory.files["BIG.DAT"] += added.substr(0, 512);
      return 1;
    };
  };
  // clang-format off
  const CheckCase cases[] = {
      {"the last section", [](SecondDisketteHost&) {}, "\n", kDone, "BIG.DAT rebuilt: 1107944 bytes, checksum matches",
       ToFile::kRebuilt},
      {"a damaged section", damage, "\n", kRefused,
       "A:\\FILSEC2.DAT is damaged or of another job: its checksum differs from the one in A:\\FILSEC2.JOB; BIG.DAT "
       "is untouched",
       ToFile::kUnchanged},
      {"a damaged section without its checksum file",
       [&](SecondDisketteHost& h) {
         damage(h);
         h.memory.files.erase("A:\\FILSEC2.SUM");
       },
       "\n", kRefused, "A:\\FILSEC2.DAT is damaged or of another job", ToFile::kUnchanged},
      {"an older job's section beside this job's record",
       [](SecondDisketteHost& h) { h.memory.files["A:\\FILSEC2.DAT"] = SecondDisketteHost(9).sections[1]; }, "\n", kRefused,
       "is damaged or of another job", ToFile::kUnchanged},
      {"a section of another size than its record's",
       [](SecondDisketteHost& h) { h.memory.files["A:\\FILSEC2.DAT"] += std::string(512, 'x'); }, "\n", kRefused,
       "A:\\FILSEC2.DAT is 1536 bytes, its job record says 1024 (this diskette holds section 2 of 2 of BIG.DAT)",
       ToFile::kUnchanged},
      {"no job record, agreed", no_job, "\nY\n", kDone, "FILSEC2.DAT joined onto BIG.DAT, 1024 bytes", ToFile::kUnchanged},
      {"no job record, refused", no_job, "\nN\n", kStopped, "stopped: nothing was joined", ToFile::kUnchanged},
      {"no job record, the input ends", no_job, "\n", kStopped,
       "No job record A:\\FILSEC2.JOB beside A:\\FILSEC2.DAT: nothing can check the order of the sections or the size "
       "of the rebuilt file; only the section's checksum (A:\\FILSEC2.SUM) is checked.",
       ToFile::kUnchanged},
      {"no job record, a section that is not whole records",
       [&](SecondDisketteHost& h) {
         // 1000 bytes are not a multiple of 512. The row expects the question about the missing
         // job record to come all the same, and the end of the input to stop the join there.
         no_job(h);
         h.memory.files.erase("A:\\FILSEC2.SUM");
         h.memory.files["A:\\FILSEC2.DAT"].resize(1000);
       },
       "\n", kStopped, "No job record A:\\FILSEC2.JOB beside A:\\FILSEC2.DAT", ToFile::kUnchanged},
      {"no job record, damaged against its checksum file",
       [&](SecondDisketteHost& h) {
         no_job(h);
         // The operator's Y agrees to go on without the order check; it does not switch off the
         // comparison with the checksum file, so the join is still refused.
         damage(h);
       },
       "\nY\n", kRefused, "A:\\FILSEC2.DAT is damaged: its checksum differs from the one in A:\\FILSEC2.SUM",
       ToFile::kUnchanged},
      {"no job record and no checksum file",
       [&](SecondDisketteHost& h) {
         no_job(h);
         // With both files gone nothing is left to check the section against, and the question has
         // to say so before the operator answers.
         h.memory.files.erase("A:\\FILSEC2.SUM");
       },
       "\n", kStopped, "and without A:\\FILSEC2.SUM not even the section's checksum", ToFile::kUnchanged},
      {"a job record whose name holds control bytes",
       [](SecondDisketteHost& h) {
         // The control bytes must come out as <1B>, <07> and <01>. In a literal a hex escape
         // swallows the hex digits that follow it, so the characters after these are ones that are
         // not hex digits.
         h.job.file_name = "BIG\x1b]0;owned\x07\x01.DAT";
         h.insert(2);
         // An empty to-file makes section 2 come out of order, which leads to a message that has
         // to print the job's file name.
         h.memory.files["BIG.DAT"] = "";
       },
       "\n", kRefused, "FILSEC2.DAT is section 2 of 2 of BIG<1B>]0;owned<07><01>.DAT, but BIG.DAT holds nothing of this job",
       ToFile::kUnchanged},
      {"a job record whose size overflows",
       [](SecondDisketteHost& h) {
         std::string& text = h.memory.files["A:\\FILSEC2.JOB"];
         // Replaces 14 characters, the length of "SECTION 2 1024". The new size is the largest
         // 64-bit signed value: it can be read as a number, but adding the 1106944 bytes of
         // section 1 to it overflows.
         text.replace(text.find("SECTION 2 1024"), 14, "SECTION 2 9223372036854775807");
       },
       "\n", kRefused, "A:\\FILSEC2.JOB is not a job record", ToFile::kUnchanged},
      {"a checksum file too large to be one",
       [&](SecondDisketteHost& h) {
         no_job(h);
         // 5000 bytes exceed the 4096 allowed, so the refusal must come from the size, before the
         // contents are read.
         h.memory.files["A:\\FILSEC2.SUM"] = std::string(5000, 'a');
       },
       "\n", kRefused, "A:\\FILSEC2.SUM is 5000 bytes, more than such a file can be (4096): refused unread",
       ToFile::kUnchanged},
      {"the wrong diskette, then S",
       [](SecondDisketteHost& h) { h.insert(1); }, "\nS\n", kStopped,
       "A:\\FILSEC2.DAT is not on the diskette in drive A: (this diskette holds section 1 of 2 of BIG.DAT)",
       ToFile::kUnchanged},
      {"a range that selects no record", [](SecondDisketteHost& h) { h.memory.files["DVPARM.DAT"] = request(999, 512); }, "",
       kRefused, "the range 999 to 512 selects no record; nothing was joined, BIG.DAT is untouched",
       ToFile::kUnchanged},
      {"a second join into the folder", [](SecondDisketteHost& h) { h.folder_locked = true; }, "\n", kRefused,
       "another join or divide is running in the folder of BIG.DAT; nothing was joined, BIG.DAT is untouched",
       ToFile::kUnchanged},
      {"the to-file cannot be examined",
       [](SecondDisketteHost& h) { h.faults.add({Call::kOpen, "BIG.DAT", 0, FsStatus::critical_error(EIO)}); }, "\n", kRefused,
       "cannot examine BIG.DAT: Input/output error; nothing was joined", ToFile::kUnchanged},
      {"a section swapped for a link after it was examined",
       [](SecondDisketteHost& h) { h.swapped_for_links.insert("A:\\FILSEC2.DAT"); }, "\n", kRefused,
       "cannot open A:\\FILSEC2.DAT (/media/floppy/FILSEC2.DAT): Too many levels of symbolic links",
       ToFile::kUnchanged},
      {"a job record swapped for a link after it was examined",
       [](SecondDisketteHost& h) { h.swapped_for_links.insert("A:\\FILSEC2.JOB"); }, "\n", kRefused,
       "cannot open A:\\FILSEC2.JOB (/media/floppy/FILSEC2.JOB): Too many levels of symbolic links",
       ToFile::kUnchanged},
      {"EIO reading the section",
       [](SecondDisketteHost& h) { h.faults.add({Call::kRead, "A:\\FILSEC2.DAT", 0, FsStatus::critical_error(EIO)}); }, "\n",
       kRefused, "cannot read A:\\FILSEC2.DAT (/media/floppy/FILSEC2.DAT): Input/output error", ToFile::kUnchanged},
      {"a to-file of the private copy's name", [](SecondDisketteHost& h) { h.memory.files["SYSCB2.$$$"] = "mine"; },
       "\n", kRefused, "SYSCB2.$$$ is the name of the join's private copy of the section; give SYSCB2.$$$ another name",
       ToFile::kUnchanged, "INFILE1=FILSEC2 .DAT,INFILE2=SYSCB2  .$$$"},
      {"no room for the private copy",
       [](SecondDisketteHost& h) { h.faults.add({Call::kWrite, "SYSCB2.$$$", 0, FsStatus::failure(31, ENOSPC)}); },
       "\n", kRefused, "cannot write SYSCB2.$$$: No space left on device", ToFile::kUnchanged},
      {"interrupted reading the section", [](SecondDisketteHost& h) { h.interrupt_at_open = "A:\\FILSEC2.DAT"; }, "\n",
       kStopped, "interrupted: nothing was joined", ToFile::kUnchanged},
      {"section-join fails halfway", half_join, "\n", kStopped,
       "section-join ended with exit status 1; BIG.DAT is as it was before", ToFile::kUnchanged},
      {"section-join joins other bytes",
       [](SecondDisketteHost& h) {
         // Takes the records by value to change one byte of them. Size and exit status are both
         // right, so the comparison of the bytes read back is what finds it.
         h.join_changes = [&h](std::string added) {
           added[0] ^= 1;
           h.memory.files["BIG.DAT"] += added;
           return 0;
         };
       },
       "\n", kStopped, "the joined records read back differ from the section's; BIG.DAT is as it was before",
       ToFile::kUnchanged},
      {"the to-file's size cannot be told after section-join",
       [](SecondDisketteHost& h) {
         h.join_changes = [&h](const std::string& added) {
           h.memory.files["BIG.DAT"] += added;
           // Set after the append, so the examination of BIG.DAT before the join still works. The
           // undo must succeed although the file can no longer be examined.
           h.facts_failures["BIG.DAT"] = FsStatus::critical_error(EIO);
           return 0;
         };
       },
       "\n", kStopped, "cannot examine BIG.DAT: Input/output error; BIG.DAT is as it was before", ToFile::kUnchanged},
      {"section-join cannot start", [](SecondDisketteHost& h) { h.programs = nullptr; }, "\n", kStopped,
       "section-join could not be started: No such file or directory; BIG.DAT is as it was before",
       ToFile::kUnchanged},
      {"the undo fails",
       [&](SecondDisketteHost& h) {
         half_join(h);
         // The failed append leaves 1106944 + 512 = 1107456 bytes, and the cut that should remove
         // them fails too. The message then has to tell what the file holds.
         h.faults.add({Call::kTruncate, "BIG.DAT", 0, FsStatus::critical_error(EIO)});
       },
       "\n", kStopped,
       "BIG.DAT could not be put back (cannot cut BIG.DAT: Input/output error): it now holds 1107456 bytes; its first "
       "1106944 bytes are the ones it had",
       ToFile::kAsSaid},
      {"a failed first join onto no file",
       [&](SecondDisketteHost& h) {
         h.insert(1);
         // There was no to-file before, so undoing the join means removing it, not leaving an
         // empty one.
         h.memory.files.erase("BIG.DAT");
         half_join(h);
       },
       "\n", kStopped, "section-join ended with exit status 1; BIG.DAT is not there, as before", ToFile::kAbsent,
       kJoinFirst},
      {"a failed first join onto an empty file of the operator's",
       [&](SecondDisketteHost& h) {
         h.insert(1);
         // Differs from the row before in that an empty file exists. The undo must go by whether
         // the file was there, not by its length of zero, and keep it.
         h.memory.files["BIG.DAT"] = "";
         half_join(h);
       },
       "\n", kStopped, "section-join ended with exit status 1; BIG.DAT is as it was before", ToFile::kUnchanged,
       kJoinFirst},
      {"every section and the padding: a crash before the cut",
       [](SecondDisketteHost& h) { h.memory.files["BIG.DAT"] = h.sections[0] + h.sections[1]; }, "\n", kDone,
       "BIG.DAT held every section of BIG.DAT and the padding of the last, from a join that ended before its cut: cut "
       "back to 1107944 bytes",
       ToFile::kRebuilt},
      {"the first bytes of this section: a join that did not end",
       [](SecondDisketteHost& h) { h.memory.files["BIG.DAT"] = h.sections[0] + h.sections[1].substr(0, 512); }, "\n", kDone,
       "BIG.DAT held the first 512 bytes of FILSEC2.DAT after the sections before it, from a join that did not end: "
       "cut back to 1106944 bytes",
       ToFile::kRebuilt},
      {"the whole rebuilt file", [](SecondDisketteHost& h) { h.memory.files["BIG.DAT"] = h.big; }, "\n", kDone,
       "BIG.DAT already holds the whole rebuilt file; nothing comes next", ToFile::kRebuilt},
      {"the first bytes of section 1: a first join that did not end",
       [](SecondDisketteHost& h) {
         h.insert(1);
         // 700 is not a multiple of 512, so the leftover is recognized by its bytes, not by whole
         // records. They match the section in the drive, which lets the join cut back to 0 and
         // join the section from its start.
         h.memory.files["BIG.DAT"] = h.sections[0].substr(0, 700);
       },
       "\n", kDone,
       "BIG.DAT held the first 700 bytes of FILSEC1.DAT after the sections before it, from a join that did not end: "
       "cut back to 0 bytes",
       ToFile::kAsSaid, kJoinFirst},
      {"section 1 and part of section 2, with diskette 1 in",
       [](SecondDisketteHost& h) {
         h.insert(1);
         // The 512 bytes belong to section 2, whose diskette is not in the drive, so the join has
         // nothing to compare them with. It refuses and leaves them, where the same bytes are cut
         // off when diskette 2 is in.
         h.memory.files["BIG.DAT"] = h.sections[0] + h.sections[1].substr(0, 512);
       },
       "\n", kRefused,
       "BIG.DAT holds section 1 of this job and then 512 bytes that may be the start of section 2 (FILSEC2.DAT)",
       ToFile::kUnchanged, kJoinFirst},
      {"a file of the operator's shorter than a section",
       [](SecondDisketteHost& h) {
         h.insert(1);
         // 25 bytes that are not the start of section 1. Being shorter than a section must not be
         // enough to be taken for an unfinished join and cut.
         h.memory.files["BIG.DAT"] = "the operator's own notes\n";
       },
       "\n", kRefused, "BIG.DAT holds 25 bytes that are not the first sections of this job", ToFile::kUnchanged,
       kJoinFirst},
      {"a to-file on the diskette", [](SecondDisketteHost& h) { h.linked_to_a.insert("BIG.DAT"); }, "\n", kRefused,
       "BIG.DAT is on the diskette in drive A: (/media/floppy), or is the same file as one there", ToFile::kUnchanged},
  };
  // clang-format on
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    SecondDisketteHost host;
    c.setup(host);
    // Remembers whether the file existed apart from its contents, since a missing file and an
    // empty one must be told apart afterwards.
    const bool had = host.memory.files.count("BIG.DAT") != 0;
    // Filled in the row where the operator owns a file with the name of the private copy. That
    // file must survive, while in the other rows the name must be gone at the end.
    const std::string operators_copy = host.memory.files.count("SYSCB2.$$$") ? host.memory.files["SYSCB2.$$$"] : "";
    const std::string before = had ? host.memory.files["BIG.DAT"] : "";
    ScriptedOperator op(c.answers);
    EXPECT_EQ(join_section_file(host, op.op(), c.argument), c.status) << op.out() << op.err();
    EXPECT_NE((op.out() + op.err()).find(c.says), std::string::npos) << op.out() << op.err();
    // Checked in every row, so a message that prints a name from a diskette unescaped is caught
    // wherever it appears.
    EXPECT_EQ((op.out() + op.err()).find('\x1b'), std::string::npos) << "a control byte reached the terminal";
    host.faults.clear();
    if (c.after == ToFile::kAbsent) {
      EXPECT_EQ(host.memory.files.count("BIG.DAT"), 0u);
    }
    if (c.after == ToFile::kUnchanged && c.status != kDone) {
      // Comes before the comparison of the contents, because operator[] in that line creates the
      // entry when it is missing.
      EXPECT_EQ(host.memory.files.count("BIG.DAT"), had ? 1u : 0u) << "the to-file came or went";
      EXPECT_TRUE(host.memory.files["BIG.DAT"] == before);
    }
    if (c.after == ToFile::kAsSaid) {
      // Used where bytes follow the ones held before: after the undo that failed, and after the
      // 700 leftover bytes were cut and section 1 joined, which starts with the same 700.
      EXPECT_TRUE(host.memory.files["BIG.DAT"].starts_with(before));
    }
    if (c.after == ToFile::kRebuilt) {
      EXPECT_TRUE(host.memory.files["BIG.DAT"] == host.big);
    }
    if (operators_copy.empty()) {
      EXPECT_EQ(host.memory.files.count("SYSCB2.$$$"), 0u) << "the private copy stays behind";
    } else {
      EXPECT_EQ(host.memory.files["SYSCB2.$$$"], operators_copy) << "a file of the operator's changed";
    }
  }
}

// A range over part of a section joins those records of the copy checked.
TEST(Join, APartialRangeJoinsTheRecordsOfTheCheckedCopy) {
  SecondDisketteHost host;
  host.insert(1);
  host.memory.files.erase("BIG.DAT");
  // The bounds select records 2 to 4, bytes 512 to 2047 of the section, 1536 bytes in all.
  host.memory.files["DVPARM.DAT"] = request(1024, 2048);
  ScriptedOperator op("\n");
  ASSERT_EQ(join_section_file(host, op.op(), kJoinFirst), kDone) << op.err();
  EXPECT_TRUE(host.memory.files["BIG.DAT"] == host.sections[0].substr(512, 1536));
  EXPECT_NE(op.out().find("covers only part of FILSEC1.DAT"), std::string::npos) << op.out();
  EXPECT_EQ(host.started.size(), 1u);
  // The program is given the private copy and not the file on the diskette, so the records it
  // appends come from the bytes that were checked.
  EXPECT_EQ(host.started[0], "section-join INFILE1=SYSCB2.$$$ INFILE2=BIG.DAT");
}

// ---- The record of what the joins of one rebuild read back of the to-file.

// Section 1 joined with a record, then the to-file as `between` leaves it,
// then section 2 with the same record: the held section is taken from the
// record only while the host tells the to-file unchanged, else it is
// checked from its bytes again.
TEST(JoinRecord, TakesTheHeldSectionsFromItOnlyWhileTheToFileIsUnchanged) {
  // The number of bytes read from BIG.DAT shows whether section 1 was taken from the record or
  // read again; the status alone would be the same. The refused rows allow a span, because there
  // it matters just that the held bytes were looked at.
  struct Case {
    const char* name;
    std::function<void(JoinHost&)> between;
    bool handed;  // the record of section 1's join is handed to section 2's
    int status;
    const char* says;
    int64_t least_read, most_read;  // from BIG.DAT by the join of section 2
    bool trusted = true;            // the file system moves the times on a write in place
  };
  constexpr int64_t kJoined = 1024 + 1;  // section 2's records read back, and the to-file's last byte
  // 1106944 + 1025 = 1107969 bytes when section 1 is read again. With the final comparison that
  // makes 2215913, against 1025 + 1107944 = 1108969 when the record is used.
  constexpr int64_t kAll = kSectionBytes + kJoined;
  constexpr int64_t kFinal = 1107944;  // the rebuilt file, read whole for the final comparison
  // Writing to memory.files directly leaves the reported time as it is, so a change that the host
  // can see has to move it here by hand.
  auto moved = [](JoinHost& h) { h.change_times["BIG.DAT"] = 1; };
  // clang-format off
  const Case cases[] = {
      {"unchanged: section 1 is not read again before the final comparison", [](JoinHost&) {}, true, kDone,
       "BIG.DAT rebuilt: 1107944 bytes, checksum matches", kJoined + kFinal, kJoined + kFinal},
      {"without a record: section 1 checked from its bytes", [](JoinHost&) {}, false, kDone,
       "BIG.DAT rebuilt: 1107944 bytes, checksum matches", kAll + kFinal, kAll + kFinal},
      {"the same bytes written again", moved, true, kDone, "BIG.DAT rebuilt: 1107944 bytes, checksum matches",
       kAll + kFinal, kAll + kFinal},
      {"a byte changed by a write the host sees",
       [&](JoinHost& h) { flip_byte(h.memory.files["BIG.DAT"]); moved(h); }, true, kRefused,
       "BIG.DAT holds 1106944 bytes that are not the first sections of this job", kSectionBytes, kAll},
      {"cut by another writer", [](JoinHost& h) { h.memory.files["BIG.DAT"].resize(1000); }, true, kRefused,
       "BIG.DAT holds 1000 bytes that may be the start of section 1 (FILSEC1.DAT), from a join that did not end", 0,
       kAll},
      {"grown by another writer", [](JoinHost& h) { h.memory.files["BIG.DAT"] += "x"; }, true, kRefused,
       "BIG.DAT holds 1 bytes after section 1 that are not the first sections of this job", kSectionBytes, kAll},
      {"a byte changed in place where the times do not move: the record is not trusted",
       [](JoinHost& h) { flip_byte(h.memory.files["BIG.DAT"]); }, true, kRefused,
       "BIG.DAT holds 1106944 bytes that are not the first sections of this job", kSectionBytes, kAll, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JoinHost host;
    CheckedToFile record;
    // Has to come before the first join, so that section 1 is joined with a record that already
    // may not be relied on.
    if (!c.trusted) record.distrust();
    ScriptedOperator first("\n");
    // ASSERT, because without section 1 in place the rest of the case would test something else.
    ASSERT_EQ(join_section_file(host, first.op(), join_argument(1), &record), kDone) << first.err();
    c.between(host);
    const std::string left = host.memory.files["BIG.DAT"];
    // Drops what the first join read, so the limits below apply to the second join alone.
    host.bytes_read.clear();
    // An empty record, as a new process would start with.
    CheckedToFile fresh;
    ScriptedOperator second("\n");
    EXPECT_EQ(join_section_file(host, second.op(), join_argument(2), c.handed ? &record : &fresh), c.status)
        << second.err();
    EXPECT_NE((second.out() + second.err()).find(c.says), std::string::npos) << second.out() << second.err();
    EXPECT_GE(host.bytes_read["BIG.DAT"], c.least_read);
    EXPECT_LE(host.bytes_read["BIG.DAT"], c.most_read);
    if (c.status == kDone) {
      EXPECT_TRUE(host.memory.files["BIG.DAT"] == big());
    } else {
      // Compared with the contents after the other writer's change: a refusal must not repair or
      // cut what it found.
      EXPECT_TRUE(host.memory.files["BIG.DAT"] == left) << "the to-file was touched";
    }
  }
}

// A writer that ignores the locks and changes a held byte while the last
// section-join runs (when the to-file's times move anyway) is caught: the
// final comparison reads the rebuilt file whole, whatever the record says.
TEST(JoinRecord, TheFinalComparisonReadsTheRebuiltFileAsItIs) {
  JoinHost host;
  CheckedToFile record;
  ScriptedOperator first("\n");
  ASSERT_EQ(join_section_file(host, first.op(), join_argument(1), &record), kDone) << first.err();
  host.section_join = [](TestHost& h, const std::vector<std::string>& arguments) {
    // Byte 100 lies in section 1, while the read-back after the append looks at the records of
    // section 2. The change therefore passes that check and shows in the checksum of the whole
    // file.
    flip_byte(h.memory.files["BIG.DAT"]);
    return testing::join_section(h, arguments);
  };
  ScriptedOperator second("\n");
  // Refused and not stopped: the append itself went well, and it is the rebuilt file that is
  // wrong.
  EXPECT_EQ(join_section_file(host, second.op(), join_argument(2), &record), kRefused) << second.err();
  EXPECT_NE(second.err().find("BIG.DAT rebuilt: 1107944 bytes, checksum differs"), std::string::npos)
      << second.out() << second.err();
  // A run that reports both results would pass the check above, so the good one is ruled out
  // explicitly.
  EXPECT_EQ(second.out().find("checksum matches"), std::string::npos) << second.out();
}

// A join that a crash cut off, in this process or with it: the rerun of
// that join, with the record the joins before it kept or with none (a new
// process), gives the rebuilt file.
TEST(JoinRecord, ACrashBetweenJoinsLeavesNothingWrongForTheRerun) {
  // Section 2 as it stands on the diskette, 1000 bytes and 24 zeros. The cases append part or all
  // of it to play a join that was cut off.
  const std::string second = big().substr(kSectionBytes) + std::string(24, '\0');
  struct Case {
    const char* name;
    // Gets the record as well, because the first case runs a real join that fails while using it;
    // the other two change the file behind its back.
    std::function<void(JoinHost&, CheckedToFile&)> crash;  // after section 1 is joined
    const char* says;                                      // at the rerun of section 2
  };
  // clang-format off
  const Case cases[] = {
      {"section-join killed while it joins section 2",
       [](JoinHost& h, CheckedToFile& record) {
         h.section_join = [](TestHost& t, const std::vector<std::string>& arguments) {
           // Bytes that are not those of section 2, so leaving them in place could not be mistaken
           // for progress. The join is still running in this case and must take them off itself.
           t.memory.files["BIG.DAT"] += std::string(512, 'x');
           t.change_times["BIG.DAT"] = 2;
           (void)arguments;
           // The shell's convention for a program ended by signal 9: 128 plus the signal number.
           return 128 + 9;
         };
         ScriptedOperator op("\n");
         EXPECT_EQ(join_section_file(h, op.op(), join_argument(2), &record), kStopped);
         EXPECT_NE(op.err().find("BIG.DAT is as it was before"), std::string::npos) << op.err();
         // Puts the working program back, or the rerun would fail in the same way.
         h.section_join = testing::join_section;
       },
       "BIG.DAT rebuilt: 1107944 bytes, checksum matches"},
      {"the join of section 2 killed with its section-join",
       [&](JoinHost& h, CheckedToFile&) {
         // No join is left to undo anything here. The 512 bytes are a true start of section 2, and
         // the rerun must recognize them, cut them off and join the section from its beginning.
         h.memory.files["BIG.DAT"] += second.substr(0, 512);
         h.change_times["BIG.DAT"] = 2;
       },
       "BIG.DAT held the first 512 bytes of FILSEC2.DAT after the sections before it"},
      {"the last join killed before its cut",
       [&](JoinHost& h, CheckedToFile&) {
         // Leaves 1106944 + 1024 = 1107968 bytes. The rerun has nothing to append and must just
         // cut the 24 bytes of padding, which gives 1107944.
         h.memory.files["BIG.DAT"] += second;
         h.change_times["BIG.DAT"] = 2;
       },
       "cut back to 1107944 bytes"},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (bool same_record : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (same_record ? ", rerun with the record" : ", rerun in a new process"));
      JoinHost host;
      CheckedToFile record;
      ScriptedOperator first("\n");
      ASSERT_EQ(join_section_file(host, first.op(), join_argument(1), &record), kDone) << first.err();
      c.crash(host, record);
      CheckedToFile fresh;
      ScriptedOperator rerun("\n");
      // The same command as the join that was cut off, with the old record or a fresh one. Both
      // must end in the same file, so an outdated record may cost time but not change the result.
      EXPECT_EQ(join_section_file(host, rerun.op(), join_argument(2), same_record ? &record : &fresh), kDone)
          << rerun.err();
      const std::string said = rerun.out() + rerun.err();
      EXPECT_NE(said.find(c.says), std::string::npos) << said;
      // Asked for in addition to the words of the case, because two of those describe the repair
      // and not the outcome.
      EXPECT_NE(said.find("checksum matches"), std::string::npos) << said;
      EXPECT_TRUE(host.memory.files["BIG.DAT"] == big());
    }
  }
}

// A section that the rebuild copied into its private folder and checked
// (here in the current directory, drive A: not mapped) is joined as the
// join's private copy only while the host tells it unchanged, and only
// after its checksum is the job record's; a copy changed behind the host's
// back is caught by the read-back of the joined records and undone.
TEST(JoinHandedCopy, IsJoinedOnlyAsItWasChecked) {
  const std::string section = big().substr(0, kSectionBytes);
  struct Case {
    const char* name;
    // Runs between the check of the copy and the join, the time in which the file or the handed
    // data may change.
    std::function<void(JoinHost&, CheckedCopy&)> after_check;
    int status;
    const char* says;
    const char* joined_from;  // section-join's INFILE1; "" when it never starts
  };
  // clang-format off
  const Case cases[] = {
      {"as it was checked: joined without a copy of its own", [](JoinHost&, CheckedCopy&) {}, kDone,
       "FILSEC1.DAT joined onto BIG.DAT, 1106944 bytes (section 1 of 2)", "FILSEC1.DAT"},
      {"changed since, as the host tells: copied and checked again, and refused",
       [](JoinHost& h, CheckedCopy&) { flip_byte(h.memory.files["FILSEC1.DAT"]); h.change_times["FILSEC1.DAT"] = 1; },
       kRefused, "FILSEC1.DAT is damaged or of another job: its checksum differs from the one in FILSEC1.JOB", ""},
      {"changed where the times do not move: the joined records read back differ, undone",
       [](JoinHost& h, CheckedCopy&) { flip_byte(h.memory.files["FILSEC1.DAT"]); }, kStopped,
       "the joined records read back differ from the section's", "FILSEC1.DAT"},
      {"handed with a checksum that is not the job record's",
       [](JoinHost&, CheckedCopy& copy) { copy.checksum = hex_of("other bytes"); }, kRefused,
       "FILSEC1.DAT is damaged or of another job: its checksum differs from the one in FILSEC1.JOB", ""},
      {"handed for another section: the join makes its own copy",
       [](JoinHost&, CheckedCopy& copy) { copy.name = "FILSEC2.DAT"; }, kDone,
       "FILSEC1.DAT joined onto BIG.DAT, 1106944 bytes (section 1 of 2)", "SYSCB2.$$$"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JoinHost host;
    // Without a mapped drive the messages and commands name the files without A:\, as the expected
    // texts show.
    host.drive_a_mapped = false;
    // Brings the checksum file and the job record along with the section, since the handed
    // checksum is still compared with the job record.
    for (const char* extension : {"DAT", "SUM", "JOB"})
      host.memory.files[section_file(1, extension)] = big_diskettes().at("A:\\" + section_file(1, extension));
    CheckedCopy copy{"FILSEC1.DAT", {}, hex_of(section)};
    // Notes the state of the file before after_check runs. A later change of its time then no
    // longer agrees with these facts, and the join must fall back to its own copy and check.
    ASSERT_TRUE(host.facts(copy.name, &copy.facts).ok());
    c.after_check(host, copy);
    CheckedToFile record;
    ScriptedOperator op("\n");
    const FilesToJoin files{"FILSEC1.DAT", "BIG.DAT"};
    EXPECT_EQ(join_files(host, op.op(), files, &record, "SYSCB2", &copy), c.status) << op.err();
    EXPECT_NE((op.out() + op.err()).find(c.says), std::string::npos) << op.out() << op.err();
    const std::string started = host.started.empty() ? "" : host.started.front();
    // When joined_from is empty the three parts are empty too, so the row expects that no program
    // was started. Otherwise INFILE1 shows whether the handed file or the join's own copy was
    // used.
    EXPECT_EQ(started, std::string(*c.joined_from ? "section-join INFILE1=" : "") + c.joined_from +
                           (*c.joined_from ? " INFILE2=BIG.DAT" : ""));
    if (c.status == kDone) {
      EXPECT_TRUE(host.memory.files["BIG.DAT"] == section);
    } else {
      // BIG.DAT did not exist before the join, so both a refusal and an undo must end without it.
      EXPECT_EQ(host.memory.files.count("BIG.DAT"), 0u) << "the to-file was left";
    }
  }
}

}  // namespace
}  // namespace procedures
