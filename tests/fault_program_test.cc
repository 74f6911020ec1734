// Faults that the machine seldom gives on demand (read errors, I/O errors,
// a medium gone, a write that stops in the middle of a buffered block),
// injected under the real program descriptions of section-split and
// section-join through the file services: every file halt shows its rows,
// allows only its choices, and each choice leaves the files and the exit
// status it should. The records that reached a file before a fault stay.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "framework/console/scripted_console.h"
#include "framework/cycle/driver.h"
#include "framework/cycle/program.h"
#include "framework/cycle/run.h"
#include "framework/files/dos_error.h"
#include "framework/files/file_system-posix.h"
#include "framework/files/record_file.h"
#include "framework/files/record_reader.h"
#include "framework/files/record_writer.h"
#include "framework/files/testing/fault_file_system.h"
#include "framework/files/testing/temp_dir.h"
#include "section-join/section_join.h"
#include "section-split/section_split.h"
#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"

namespace {

using fw::testing::Call;
using fw::testing::Fault;

constexpr size_t kRecord = 512;
// Records that one buffer of the record files holds: a write or read of the
// file services moves this many at a time.
constexpr size_t kBlockRecords = fw::RecordWriter::kDefaultBufferSize / kRecord;
constexpr size_t kReadBlockRecords = fw::RecordReader::kDefaultBufferSize / kRecord;
constexpr size_t kSectionRecords = 2162;

const std::string kMargin(10, ' ');  // the halt rows start at column 11
const std::string kAllChoices = kMargin + "0 - CONTINUE   1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT";
const std::string kEndingChoices = kMargin + "2 - CONTROLLED ABORT  3 - ABORT";
const std::string kCriticalRow = " Critical error, hit C(ancel), I(gnore), or any key to retry";

// What the host reports, as the file services pass it on.
fw::FsStatus host_error(int error) {
  if (fw::is_critical_errno(error)) return fw::FsStatus::critical_error(error);
  return fw::FsStatus::failure(fw::dos_error_from_errno(error), error);
}

std::string records(const std::string& input, size_t first, size_t last) {  // 1-based, inclusive
  if (last < first) return "";
  return input.substr((first - 1) * kRecord, (last - first + 1) * kRecord);
}

// One program run in a scratch directory, its file services behind the
// fault double and its keys from a script.
class FaultRun {
 public:
  FaultRun() : in_(dir_.dir()), real_(fw::make_posix_file_system({})), faults_(real_.get()) {}

  fw::testing::TempDir& dir() { return dir_; }
  fw::testing::FaultFileSystem& faults() { return faults_; }
  const fw::ScriptedConsole& console() const { return console_; }

  int drive(fw::Program& program, const std::string& keys, fw::Assignments assignments = {}) {
    console_ = fw::ScriptedConsole(keys);
    fw::Platform platform;
    platform.console = &console_;
    platform.file_system = &faults_;
    platform.assignments = std::move(assignments);
    platform.date_mmddyy = 10190;
    return fw::drive(program, platform);
  }

  // The reason line of the last halt or prompt: "NAME is HOST-PATH: " and
  // what `what` says, for the DOS file `dos_file` of the scratch directory.
  std::string last_reason() const { return console_.reasons().empty() ? "" : console_.reasons().back(); }
  std::string reason(const char* file, const char* dos_file, const std::string& what) {
    return std::string(file) + " is " + dir_.path(dos_file) + ": " + what;
  }

  // Rows 24 and 25 of every halt or prompt shown, in order.
  std::vector<std::pair<std::string, std::string>> prompts() const {
    std::vector<std::pair<std::string, std::string>> shown;
    const std::vector<std::string>& log = console_.log();
    for (size_t i = 0; i + 1 < log.size(); ++i)
      if (log[i].rfind("24|", 0) == 0) shown.emplace_back(log[i].substr(3), log[i + 1].substr(3));
    return shown;
  }

 private:
  fw::testing::TempDir dir_;
  fw::testing::InDirectory in_;
  std::unique_ptr<fw::FileSystem> real_;
  fw::testing::FaultFileSystem faults_;
  fw::ScriptedConsole console_;
};

// Failures name the case, not its bytes.
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string file_halt(int code, const char* file) {
  return kMargin + "HALT EXIT #: " + std::to_string(code) + "    FILE NAME: " + file;
}

// ---- Read errors.

struct ReadErrorCase {
  const char* name;
  fw::FsStatus status;
  const char* keys;  // 0 and 1 are not offered: each rings the bell
  int halt;
  bool critical;  // the critical error prompt comes first
};

class PrimaryReadError : public ::testing::TestWithParam<ReadErrorCase> {};

// The second block of INFILE1 cannot be read: the first block's records are
// all in their section, and the run can only be ended.
TEST_P(PrimaryReadError, EndsTheRunWithTheRecordsBeforeItWritten) {
  const ReadErrorCase& c = GetParam();
  FaultRun r;
  const std::string input = e2e::pattern((2 * kReadBlockRecords + 100) * kRecord, 7);
  r.dir().write("INFILE1.DAT", input);
  r.dir().write("DVPARM.DAT", "");
  r.faults().add({Call::kRead, "INFILE1.DAT", /*after=*/1, c.status});
  SectionSplit program;
  EXPECT_EQ(r.drive(program, c.keys), 4) << c.name;
  auto shown = r.prompts();
  ASSERT_EQ(shown.size(), c.critical ? 2u : 1u) << c.name;
  if (c.critical) {
    EXPECT_EQ(shown.front().first, kCriticalRow);
  }
  EXPECT_EQ(shown.back().first, file_halt(c.halt, "INFILE1")) << c.name;
  EXPECT_EQ(shown.back().second, kEndingChoices) << c.name;
  EXPECT_EQ(r.last_reason(), r.reason("INFILE1", "INFILE1.DAT", "it cannot be read: " + c.status.text())) << c.name;
  EXPECT_EQ(r.console().bells(), 2) << c.name;
  const std::string section = r.dir().read("FILSEC1.DAT");
  EXPECT_TRUE(section == records(input, 1, kReadBlockRecords)) << c.name << ": " << section.size() << " bytes";
  EXPECT_EQ(r.dir().read("FILSEC2.DAT"), "") << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, PrimaryReadError,
    ::testing::Values(ReadErrorCase{"general_failure", host_error(EINVAL), "012", 33, false},
                      ReadErrorCase{"general_failure_abort", host_error(EINVAL), "013", 33, false},
                      ReadErrorCase{"lock_violation", host_error(EAGAIN), "013", 43, false},
                      ReadErrorCase{"eio_ignored", host_error(EIO), "i012", 43, true},
                      ReadErrorCase{"no_medium_ignored", host_error(ENOMEDIUM), "I013", 43, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A critical read error retried: the read is made again and the run ends
// normally with every record in its section.
TEST(CriticalReadError, RetriedGoesOnWhereItStopped) {
  FaultRun r;
  const std::string input = e2e::pattern((2 * kReadBlockRecords + 100) * kRecord, 8);
  r.dir().write("INFILE1.DAT", input);
  r.dir().write("DVPARM.DAT", "");
  r.faults().add({Call::kRead, "INFILE1.DAT", 1, host_error(EIO), /*times=*/2});
  SectionSplit program;
  EXPECT_EQ(r.drive(program, "r "), 0);
  auto shown = r.prompts();
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& [row24, row25] : shown) {
    EXPECT_EQ(row24, kCriticalRow);
    EXPECT_EQ(row25, "");
  }
  EXPECT_EQ(r.last_reason(), r.reason("INFILE1", "INFILE1.DAT", "its device failed: " + std::string(strerror(EIO))));
  EXPECT_TRUE(r.dir().read("FILSEC1.DAT") + r.dir().read("FILSEC2.DAT") == input);
}

// DVPARM is read on the first record of section-join, and INFILE2 is looked
// at when it is opened for extension: a failure there ends the run before
// anything is appended, and INFILE2 keeps what it held.
struct JoinFaultCase {
  const char* name;
  Fault fault;
  const char* keys;
  int halt;
  const char* file;
  const char* what;  // the reason line after "NAME is PATH: ", before the system's words
};

class JoinStartFault : public ::testing::TestWithParam<JoinFaultCase> {};

TEST_P(JoinStartFault, LeavesInfile2AsItWas) {
  const JoinFaultCase& c = GetParam();
  FaultRun r;
  const std::string before = "rebuilt so far\x1A";
  r.dir().write("INFILE1.DAT", e2e::pattern(4 * kRecord));
  r.dir().write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  r.dir().write("INFILE2.DAT", before);
  r.faults().add(c.fault);
  SectionJoin program;
  EXPECT_EQ(r.drive(program, c.keys), 4) << c.name;
  auto shown = r.prompts();
  ASSERT_FALSE(shown.empty()) << c.name;
  EXPECT_EQ(shown.back().first, file_halt(c.halt, c.file)) << c.name;
  EXPECT_EQ(shown.back().second, kEndingChoices) << c.name;
  EXPECT_EQ(r.last_reason(), r.reason(c.file, (std::string(c.file) + ".DAT").c_str(),
                                      std::string(c.what) + ": " + c.fault.status.text()))
      << c.name;
  EXPECT_EQ(r.console().bells(), 2) << c.name;
  EXPECT_EQ(r.dir().read("INFILE2.DAT"), before) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, JoinStartFault,
    ::testing::Values(
        JoinFaultCase{"parameters_unreadable", {Call::kRead, "DVPARM.DAT", 0, host_error(EINVAL)}, "013", 33, "DVPARM", "it cannot be read"},
        JoinFaultCase{"parameters_eio_ignored", {Call::kRead, "DVPARM.DAT", 0, host_error(EIO)}, "I012", 43, "DVPARM", "it cannot be read"},
        JoinFaultCase{"parameters_cannot_be_positioned", {Call::kSeek, "DVPARM.DAT", 0, host_error(EINVAL)}, "013", 31, "DVPARM", "it cannot be opened, or its position cannot be set"},
        JoinFaultCase{"parameters_position_ignored", {Call::kSeek, "DVPARM.DAT", 0, host_error(EIO)}, "i013", 41, "DVPARM", "it cannot be opened"},
        JoinFaultCase{"last_byte_unreadable", {Call::kRead, "INFILE2.DAT", 0, host_error(EINVAL)}, "012", 33, "INFILE2", "it cannot be read"},
        JoinFaultCase{"end_cannot_be_found", {Call::kSeek, "INFILE2.DAT", 0, host_error(EINVAL)}, "013", 33, "INFILE2", "it cannot be read"},
        JoinFaultCase{"last_byte_no_medium", {Call::kRead, "INFILE2.DAT", 0, host_error(ENOMEDIUM)}, "i013", 43, "INFILE2", "it cannot be read"},
        JoinFaultCase{"cannot_be_opened_or_created", {Call::kOpen, "INFILE2.DAT", 0, host_error(EACCES), 2}, "012", 32, "INFILE2", "it cannot be created"},
        JoinFaultCase{"in_use", {Call::kOpen, "INFILE2.DAT", 0, host_error(EBUSY), 2}, "013", 42, "INFILE2", "it cannot be created"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- Opening.

struct OpenCase {
  const char* name;
  Fault fault;
  const char* keys;
  int halt;
  const char* file;
  int sections_created;  // FILSEC1.. that exist (empty) after the halt
  const char* what;      // the reason line after "NAME is PATH: ", before the system's words
};

class SplitOpenFault : public ::testing::TestWithParam<OpenCase> {};

TEST_P(SplitOpenFault, EndsTheRunBeforeAnyRecordIsRead) {
  const OpenCase& c = GetParam();
  FaultRun r;
  r.dir().write("INFILE1.DAT", e2e::pattern(2 * kRecord));
  r.dir().write("DVPARM.DAT", "");
  r.faults().add(c.fault);
  SectionSplit program;
  EXPECT_EQ(r.drive(program, c.keys), 4) << c.name;
  auto shown = r.prompts();
  ASSERT_FALSE(shown.empty()) << c.name;
  EXPECT_EQ(shown.back().first, file_halt(c.halt, c.file)) << c.name;
  EXPECT_EQ(shown.back().second, kEndingChoices) << c.name;
  EXPECT_EQ(r.last_reason(), r.reason(c.file, (std::string(c.file) + ".DAT").c_str(),
                                      std::string(c.what) + ": " + c.fault.status.text()))
      << c.name;
  EXPECT_EQ(r.console().bells(), 2) << c.name;
  for (int n = 1; n <= 6; ++n) {
    std::string name = "FILSEC" + std::to_string(n) + ".DAT";
    EXPECT_EQ(r.dir().read(name), n <= c.sections_created ? "" : "<missing>") << c.name << " " << name;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, SplitOpenFault,
    ::testing::Values(
        // Both ways of opening (denying writers, then sharing) are refused.
        OpenCase{"input_in_use", {Call::kOpen, "INFILE1.DAT", 0, host_error(EBUSY), 2}, "013", 41, "INFILE1", 0, "it cannot be opened"},
        OpenCase{"input_eio_ignored", {Call::kOpen, "INFILE1.DAT", 0, host_error(EIO), 2}, "ii012", 41, "INFILE1", 0, "it cannot be opened"},
        OpenCase{"section_denied", {Call::kOpen, "FILSEC4.DAT", 0, host_error(EACCES)}, "012", 32, "FILSEC4", 3, "it cannot be created"},
        OpenCase{"section_in_use", {Call::kOpen, "FILSEC4.DAT", 0, host_error(ETXTBSY)}, "013", 42, "FILSEC4", 3, "it cannot be created"},
        OpenCase{"section_read_only_ignored", {Call::kOpen, "FILSEC6.DAT", 0, host_error(EROFS)}, "I013", 42, "FILSEC6", 5, "it cannot be created"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- Writing.

struct WriteCase {
  const char* name;
  fw::FsStatus status;
  size_t keep;       // bytes of the block that reach the file before the failure
  const char* keys;  // "x" is no choice: it rings the bell
  int halt;
  int exit_status;
};

class WriteInTheMiddleOfABlock : public ::testing::TestWithParam<WriteCase> {};

// The first block of FILSEC1 stops after 1000 bytes, in record 2: the file
// keeps record 1 whole and loses record 2 only. CONTINUE and SKIP go on with
// every later record; the aborting choices still keep the records of the
// block written before the halt.
TEST_P(WriteInTheMiddleOfABlock, LosesTheBrokenRecordOnly) {
  const WriteCase& c = GetParam();
  FaultRun r;
  const size_t kInput = kBlockRecords + 50;
  const std::string input = e2e::pattern(kInput * kRecord, 9);
  r.dir().write("INFILE1.DAT", input);
  r.dir().write("DVPARM.DAT", "");
  r.faults().add({Call::kWrite, "FILSEC1.DAT", 0, c.status, 1, c.keep});
  SectionSplit program;
  EXPECT_EQ(r.drive(program, c.keys), c.exit_status) << c.name;
  auto shown = r.prompts();
  ASSERT_FALSE(shown.empty()) << c.name;
  EXPECT_EQ(shown.back().first, file_halt(c.halt, "FILSEC1")) << c.name;
  EXPECT_EQ(shown.back().second, kAllChoices) << c.name;
  EXPECT_EQ(r.last_reason(), r.reason("FILSEC1", "FILSEC1.DAT", "a record cannot be written to it: " + c.status.text()))
      << c.name;
  const char choice = c.keys[std::strlen(c.keys) - 1];  // the last key answers
  EXPECT_EQ(r.console().answers().back(), "halt " + std::to_string(c.halt) + " on FILSEC1 answered " +
                                              (choice == '0'   ? "0 - CONTINUE"
                                               : choice == '1' ? "1 - SKIP"
                                               : choice == '2' ? "2 - CONTROLLED ABORT"
                                                               : "3 - ABORT"))
      << c.name;
  EXPECT_EQ(r.console().bells(), 1) << c.name;
  const size_t last = c.exit_status == 0 ? kInput : kBlockRecords;
  const std::string section = r.dir().read("FILSEC1.DAT");
  EXPECT_EQ(section.size() % kRecord, 0u) << c.name;
  EXPECT_TRUE(section == records(input, 1, 1) + records(input, 3, last))
      << c.name << ": " << section.size() / kRecord << " records";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, WriteInTheMiddleOfABlock,
    ::testing::Values(WriteCase{"disk_full_continue", host_error(ENOSPC), 1000, "x0", 34, 0},
                      WriteCase{"disk_full_skip", host_error(ENOSPC), 1000, "x1", 34, 0},
                      WriteCase{"disk_full_controlled_abort", host_error(ENOSPC), 1000, "x2", 34, 4},
                      WriteCase{"disk_full_abort", host_error(ENOSPC), 1000, "x3", 34, 4},
                      WriteCase{"in_use_continue", host_error(EBUSY), 1000, "x0", 44, 0},
                      WriteCase{"in_use_abort", host_error(EBUSY), 1000, "x3", 44, 4},
                      WriteCase{"eio_ignored_continue", host_error(EIO), 1000, "ix0", 44, 0},
                      WriteCase{"eio_ignored_abort", host_error(EIO), 1000, "ix3", 44, 4}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A run too short to fill a block writes its records out at the close: a
// write that breaks there loses only its record, whatever the choice, and
// the other sections are closed as well.
TEST(WriteAtTheClose, LosesTheBrokenRecordOnlyWhateverTheChoice) {
  struct Case {
    const char* keys;
    int exit_status;
  };
  for (Case c : {Case{"0", 0}, Case{"1", 0}, Case{"2", 4}, Case{"3", 4}}) {
    FaultRun r;
    const size_t kInput = kSectionRecords + 10;
    const std::string input = e2e::pattern(kInput * kRecord, 13);
    r.dir().write("INFILE1.DAT", input);
    r.dir().write("DVPARM.DAT", "");
    r.faults().add({Call::kWrite, "FILSEC2.DAT", 0, host_error(ENOSPC), 1, 700});
    SectionSplit program;
    EXPECT_EQ(r.drive(program, c.keys), c.exit_status) << c.keys;
    auto shown = r.prompts();
    ASSERT_EQ(shown.size(), 1u) << c.keys;
    EXPECT_EQ(shown[0].first, file_halt(34, "FILSEC2")) << c.keys;
    EXPECT_TRUE(r.dir().read("FILSEC1.DAT") == records(input, 1, kSectionRecords)) << c.keys;
    EXPECT_TRUE(r.dir().read("FILSEC2.DAT") ==
                records(input, kSectionRecords + 1, kSectionRecords + 1) + records(input, kSectionRecords + 3, kInput))
        << c.keys;
  }
}

// ---- The critical error prompt on a write.

struct CriticalCase {
  const char* name;
  int error;
  const char* keys;
  int exit_status;
  int failing_writes;     // consecutive writes of FILSEC2 that meet the error
  size_t section2_first;  // first input record in FILSEC2 after the run; 0: FILSEC2 empty
  int prompts;
  bool cancelled = false;  // FILSEC2 ends with the block that failed
};

class CriticalWriteError : public ::testing::TestWithParam<CriticalCase> {};

// FILSEC2 meets a device error on its first block. Whatever the operator
// answers, FILSEC1 holds all of its records: they are written out before
// the prompt shows. A cancelled run still writes the records it had handed
// over, one by one, wherever the device takes them (here, once the fault
// has passed, all of them): the run ends before any further record.
TEST_P(CriticalWriteError, AnswerDecides) {
  const CriticalCase& c = GetParam();
  FaultRun r;
  const size_t kInput = kSectionRecords + kBlockRecords + 100;
  const std::string input = e2e::pattern(kInput * kRecord, 10);
  r.dir().write("INFILE1.DAT", input);
  r.dir().write("DVPARM.DAT", "");
  r.faults().add({Call::kWrite, "FILSEC2.DAT", 0, host_error(c.error), c.failing_writes});
  SectionSplit program;
  EXPECT_EQ(r.drive(program, c.keys), c.exit_status) << c.name;
  auto shown = r.prompts();
  ASSERT_EQ(shown.size(), static_cast<size_t>(c.prompts)) << c.name;
  EXPECT_EQ(shown.front().first, kCriticalRow) << c.name;
  EXPECT_EQ(shown.front().second, "") << c.name;
  EXPECT_EQ(r.console().reasons().front(),
            r.reason("FILSEC2", "FILSEC2.DAT", "its device failed: " + std::string(strerror(c.error))))
      << c.name;
  EXPECT_TRUE(r.dir().read("FILSEC1.DAT") == records(input, 1, kSectionRecords)) << c.name;
  const std::string section2 = r.dir().read("FILSEC2.DAT");
  if (c.section2_first == 0) {
    EXPECT_EQ(section2, "") << c.name;
  } else {
    const size_t last = c.cancelled ? kSectionRecords + kBlockRecords : kInput;
    EXPECT_TRUE(section2 == records(input, c.section2_first, last))
        << c.name << ": " << section2.size() / kRecord << " records";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, CriticalWriteError,
    ::testing::Values(
        CriticalCase{"cancel", EIO, "C", 4, 1, kSectionRecords + 1, 1, true},
        CriticalCase{"cancel_lower_case", EROFS, "c", 4, 1, kSectionRecords + 1, 1, true},
        CriticalCase{"no_operator_cancels", ENOMEDIUM, "", 4, 1, kSectionRecords + 1, 1, true},
        // Retried twice: the block goes out whole.
        CriticalCase{"retry", EIO, "r\r", 0, 2, kSectionRecords + 1, 2},
        // Ignored: the write fails (halt 44); CONTINUE loses the one record.
        CriticalCase{"ignore_then_continue", EROFS, "i0", 0, 1, kSectionRecords + 2, 2},
        CriticalCase{"retry_then_cancel", EIO, "xC", 4, 2, kSectionRecords + 1, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(CriticalWriteError, IgnoredThenAbortedKeepsTheRecordsAfterTheLostOne) {
  FaultRun r;
  const size_t kInput = kSectionRecords + kBlockRecords + 100;
  const std::string input = e2e::pattern(kInput * kRecord, 11);
  r.dir().write("INFILE1.DAT", input);
  r.dir().write("DVPARM.DAT", "");
  r.faults().add({Call::kWrite, "FILSEC2.DAT", 0, host_error(EIO)});
  SectionSplit program;
  EXPECT_EQ(r.drive(program, "I3"), 4);
  auto shown = r.prompts();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].first, file_halt(44, "FILSEC2"));
  EXPECT_EQ(shown[1].second, kAllChoices);
  EXPECT_TRUE(r.dir().read("FILSEC1.DAT") == records(input, 1, kSectionRecords));
  // The first of the records of the failing block was lost.
  EXPECT_TRUE(r.dir().read("FILSEC2.DAT") == records(input, kSectionRecords + 2, kSectionRecords + kBlockRecords));
}

// ---- Reads that name no indicator: end of file (18) and a record not found
// (30); and a record number that is not positive (28). The five programs name an
// indicator for every such read, so a program of this test makes them: on
// each record of INFILE1 it reads, then copies the record to COPY.

class ReadsWithoutIndicators : public fw::Program {
 public:
  enum class Read { kNextOfEmptyFile, kNumberZero, kNumberBeyondTheEnd };
  explicit ReadsWithoutIndicators(Read read) : read_(read) {
    infile1_.record_types.push_back({{}, 0, [this](fw::Run& run, const char* record) {
                                       run.take_in_character(record, 1, 256, first_);
                                       run.take_in_character(record, 257, 256, second_);
                                     }});
  }
  std::vector<fw::File*> files() override { return {&infile1_, &lines_, &parameters_, &copy_}; }
  void detail_calculations(fw::Run& run) override {
    run.statement('C', 10);
    switch (read_) {
      case Read::kNextOfEmptyFile: lines_.read_next(run, 0); break;
      // With a not-found indicator, so that halt 28 is the only one.
      case Read::kNumberZero: parameters_.read_by_number(run, zero_, 50); break;
      case Read::kNumberBeyondTheEnd: parameters_.read_by_number(run, one_, 0); break;
    }
    run.statement('C', 20);
    fw::fill(copy_.record_area(), 512, ' ');
    fw::place(copy_.record_area(), 1, first_);
    fw::place(copy_.record_area(), 257, second_);
    copy_.write(run);
  }

 private:
  Read read_;
  fw::RecordFile infile1_{{"INFILE1", fw::FileUse::kPrimaryInput, 512}};
  fw::RecordFile lines_{{"DIRIN", fw::FileUse::kInput, 64, fw::RecordForm::kText}};
  fw::RecordFile parameters_{{"DVPARM", fw::FileUse::kInput, 50}};
  fw::RecordFile copy_{{"COPY", fw::FileUse::kOutput, 512}};
  fw::Chars<256> first_, second_;
  fw::Number<1> zero_{0}, one_{1};
};

struct IndicatorlessCase {
  const char* name;
  ReadsWithoutIndicators::Read read;
  std::string row24;
  std::string reason;  // with "DIR/" for the scratch directory
  const char* keys;    // one answer per record; "9" is no choice
  int exit_status;
  size_t halts;
  bool copied;  // the records reach COPY (CONTINUE) or not (SKIP, aborts)
};

class HaltOfAReadWithoutIndicator : public ::testing::TestWithParam<IndicatorlessCase> {};

TEST_P(HaltOfAReadWithoutIndicator, ChoiceDecidesTheRestOfTheCycle) {
  const IndicatorlessCase& c = GetParam();
  FaultRun r;
  const std::string input = e2e::pattern(2 * kRecord, 12);
  r.dir().write("INFILE1.DAT", input);
  r.dir().write("DIRIN.DAT", "");
  r.dir().write("DVPARM.DAT", "");
  ReadsWithoutIndicators program(c.read);
  EXPECT_EQ(r.drive(program, c.keys), c.exit_status) << c.name;
  auto shown = r.prompts();
  ASSERT_EQ(shown.size(), c.halts) << c.name;
  for (const auto& [row24, row25] : shown) {
    EXPECT_EQ(row24, c.row24) << c.name;
    EXPECT_EQ(row25, kAllChoices) << c.name;
  }
  std::string reason = c.reason;
  reason.replace(reason.find("DIR/"), 4, r.dir().dir() + "/");
  EXPECT_EQ(r.last_reason(), reason) << c.name;
  EXPECT_EQ(r.console().bells(), 1) << c.name;
  EXPECT_TRUE(r.dir().read("COPY.DAT") == (c.copied ? input : "")) << c.name;
}

const std::string kHalt18 = file_halt(18, "DIRIN");
const std::string kHalt28 = kMargin + "HALT EXIT #: 28";
const std::string kHalt30 = file_halt(30, "DVPARM");
const std::string kWhy18 =
    "DIRIN is DIR/DIRIN.DAT: a read in the calculations found the end of the file and names no end-of-file "
    "indicator";
const std::string kWhy28 = "DVPARM is DIR/DVPARM.DAT: a read asks for record number 0, which is not above 0";
const std::string kWhy30 = "DVPARM is DIR/DVPARM.DAT: it has no record 1, and the read names no not-found indicator";
using Read = ReadsWithoutIndicators::Read;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, HaltOfAReadWithoutIndicator,
    ::testing::Values(
        IndicatorlessCase{"end_of_file_continue", Read::kNextOfEmptyFile, kHalt18, kWhy18, "900", 0, 2, true},
        IndicatorlessCase{"end_of_file_skip", Read::kNextOfEmptyFile, kHalt18, kWhy18, "911", 0, 2, false},
        IndicatorlessCase{"end_of_file_controlled_abort", Read::kNextOfEmptyFile, kHalt18, kWhy18, "92", 4, 1, false},
        IndicatorlessCase{"record_number_zero_continue", Read::kNumberZero, kHalt28, kWhy28, "900", 0, 2, true},
        IndicatorlessCase{"record_number_zero_skip", Read::kNumberZero, kHalt28, kWhy28, "911", 0, 2, false},
        IndicatorlessCase{"record_number_zero_abort", Read::kNumberZero, kHalt28, kWhy28, "93", 4, 1, false},
        IndicatorlessCase{"not_found_continue", Read::kNumberBeyondTheEnd, kHalt30, kWhy30, "900", 0, 2, true},
        IndicatorlessCase{"not_found_skip", Read::kNumberBeyondTheEnd, kHalt30, kWhy30, "911", 0, 2, false},
        IndicatorlessCase{"not_found_abort", Read::kNumberBeyondTheEnd, kHalt30, kWhy30, "93", 4, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
