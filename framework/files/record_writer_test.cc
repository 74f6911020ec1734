#include "framework/files/record_writer.h"

#include <gtest/gtest.h>

#include <csignal>

#include "framework/files/file_system-posix.h"
#include "framework/files/testing/fault_file_system.h"
#include "framework/files/testing/temp_dir.h"
#include "framework/unwind.h"

namespace fw {
namespace {

using testing::Call;
using testing::FaultFileSystem;
using testing::InDirectory;
using testing::TempDir;

class RecordingFailures : public WriteFailureHandler {
 public:
  void record_lost(const FsStatus& failure) override { errors.push_back(failure.error); }
  std::vector<int> errors;
};

// Answers the critical error prompt from a list: true retries, false ignores.
class ScriptedPrompt : public CriticalErrorPrompt {
 public:
  explicit ScriptedPrompt(std::vector<bool> answers) : answers_(std::move(answers)) {}
  bool retry(const FsStatus&) override {
    ++asked;
    bool answer = answers_.empty() ? false : answers_.front();
    if (!answers_.empty()) answers_.erase(answers_.begin());
    return answer;
  }
  int asked = 0;

 private:
  std::vector<bool> answers_;
};

class WriterFixture : public ::testing::Test {
 protected:
  WriterFixture() : in_(dir_.dir()), real_(make_posix_file_system({})), faults_(real_.get()) {
    EXPECT_TRUE(faults_.create("OUT.DAT", CreateMode::kEmpty, &handle_).ok());
  }
  ~WriterFixture() override { (void)faults_.close(handle_); }

  RecordWriter writer(int fixed_length, size_t buffer_size) {
    return RecordWriter(&faults_, handle_, 0, fixed_length, buffer_size);
  }
  static std::string record(int number, size_t length) { return std::string(length, static_cast<char>('A' + number)); }

  TempDir dir_;
  InDirectory in_;
  std::unique_ptr<FileSystem> real_;
  FaultFileSystem faults_;
  int handle_ = -1;
  RecordingFailures failures_;
  ScriptedPrompt no_prompt_{{}};
};

TEST_F(WriterFixture, RecordsGoOutInFewLargeWrites) {
  RecordWriter out = writer(10, 40);
  for (int i = 0; i < 9; ++i) out.append(record(i, 10).data(), 10, false, {&no_prompt_, &failures_});
  out.flush({&no_prompt_, &failures_});
  ASSERT_EQ(faults_.writes.size(), 3u);  // 4 + 4 + 1 records
  EXPECT_EQ(faults_.writes[0].size(), 40u);
  std::string expected;
  for (int i = 0; i < 9; ++i) expected += record(i, 10);
  EXPECT_EQ(dir_.read("OUT.DAT"), expected);
  EXPECT_TRUE(failures_.errors.empty());
}

// The write of a block of records fails in the middle of its third record:
// the two before it stay, the part of the third is cut away, and after the
// failure is reported the records after it are still written.
TEST_F(WriterFixture, FailureInTheMiddleOfABlockKeepsWholeRecordsOnly) {
  RecordWriter out = writer(10, 1000);
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 1, 25});
  for (int i = 0; i < 5; ++i) out.append(record(i, 10).data(), 10, false, {&no_prompt_, &failures_});
  out.flush({&no_prompt_, &failures_});
  EXPECT_EQ(failures_.errors, std::vector<int>{dos::kGeneralFailure});
  EXPECT_EQ(dir_.read("OUT.DAT"), record(0, 10) + record(1, 10) + record(3, 10) + record(4, 10));
}

// The same in a later write-out: the cut goes back to where that block
// started in the file, not to the start of the buffer.
TEST_F(WriterFixture, FailureInALaterBlockCutsBackToThatBlocksRecord) {
  RecordWriter out = writer(10, 20);
  faults_.add({Call::kWrite, "", 1, FsStatus::failure(dos::kGeneralFailure), 1, 5});
  for (int i = 0; i < 5; ++i) out.append(record(i, 10).data(), 10, false, {&no_prompt_, &failures_});
  out.flush({&no_prompt_, &failures_});
  EXPECT_EQ(failures_.errors, std::vector<int>{dos::kGeneralFailure});
  EXPECT_EQ(dir_.read("OUT.DAT"), record(0, 10) + record(1, 10) + record(3, 10) + record(4, 10));
}

TEST_F(WriterFixture, FailureOnARecordBoundaryLosesOnlyThatRecord) {
  RecordWriter out = writer(10, 1000);
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 1, 20});
  for (int i = 0; i < 3; ++i) out.append(record(i, 10).data(), 10, false, {&no_prompt_, &failures_});
  out.flush({&no_prompt_, &failures_});
  EXPECT_EQ(dir_.read("OUT.DAT"), record(0, 10) + record(1, 10));
  EXPECT_EQ(failures_.errors.size(), 1u);
}

TEST_F(WriterFixture, EveryFailingRecordIsReportedOnItsOwn) {
  RecordWriter out = writer(10, 1000);
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 2, 5});
  for (int i = 0; i < 3; ++i) out.append(record(i, 10).data(), 10, false, {&no_prompt_, &failures_});
  out.flush({&no_prompt_, &failures_});
  EXPECT_EQ(failures_.errors.size(), 2u);
  EXPECT_EQ(dir_.read("OUT.DAT"), record(2, 10));
}

TEST_F(WriterFixture, TextRecordsOfVaryingLengthAreCutAtTheirOwnBoundaries) {
  RecordWriter out = writer(0, 1000);
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 1, 7});
  out.append("ECHO OFF", 8, true, {&no_prompt_, &failures_});
  out.append("", 0, true, {&no_prompt_, &failures_});
  out.append("CLS", 3, true, {&no_prompt_, &failures_});
  out.flush({&no_prompt_, &failures_});
  EXPECT_EQ(dir_.read("OUT.DAT"), "\rCLS\r");  // the first record failed part-way
}

// A halt whose choice unwinds (SKIP, ABORT) leaves the records after the
// failing one buffered; the next write-out takes them.
TEST_F(WriterFixture, RecordsAfterTheFailureSurviveAnUnwindingChoice) {
  struct Throwing : WriteFailureHandler {
    void record_lost(const FsStatus&) override { throw 1; }
  } throwing;
  RecordWriter out = writer(10, 1000);
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 1, 0});
  for (int i = 0; i < 3; ++i) out.append(record(i, 10).data(), 10, false, {&no_prompt_, &throwing});
  EXPECT_THROW(out.flush({&no_prompt_, &throwing}), int);
  out.flush({&no_prompt_, &failures_});
  EXPECT_EQ(dir_.read("OUT.DAT"), record(1, 10) + record(2, 10));
}

// A failed block tells nothing of which of its records the device takes:
// after it, the rest of the buffer goes out a record per write.
TEST_F(WriterFixture, AfterAFailedBlockTheRestGoesOutARecordAtATime) {
  RecordWriter out = writer(10, 1000);
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 1, 25});
  for (int i = 0; i < 5; ++i) out.append(record(i, 10).data(), 10, false, {&no_prompt_, &failures_});
  out.flush({&no_prompt_, &failures_});
  EXPECT_EQ(faults_.writes, (std::vector<std::string>{record(0, 10) + record(1, 10) + record(2, 5) + "<fail>",
                                                      record(3, 10), record(4, 10)}));
  // The next buffer goes out in one write again.
  for (int i = 5; i < 8; ++i) out.append(record(i, 10).data(), 10, false, {&no_prompt_, &failures_});
  out.flush({&no_prompt_, &failures_});
  EXPECT_EQ(faults_.writes.back().size(), 30u);
}

// The piece of a broken record is gone before the operator is asked, so
// that a cancelled run, or one killed at the prompt, leaves whole records;
// a write-out without a prompt afterwards (the end of a cancelled run)
// still puts every record the device takes.
TEST_F(WriterFixture, TheBrokenPieceIsCutBeforeThePromptShows) {
  struct Cancelling : CriticalErrorPrompt {
    const TempDir* dir;
    std::string seen;
    bool retry(const FsStatus&) override {
      seen = dir->read("OUT.DAT");
      throw 1;
    }
  } cancelling;
  cancelling.dir = &dir_;
  RecordWriter out = writer(10, 1000);
  faults_.add({Call::kWrite, "", 0, FsStatus::critical_error(), 1, 25});
  for (int i = 0; i < 5; ++i) out.append(record(i, 10).data(), 10, false, {&cancelling, &failures_});
  EXPECT_THROW(out.flush({&cancelling, &failures_}), int);
  EXPECT_EQ(cancelling.seen, record(0, 10) + record(1, 10));
  out.flush({nullptr, nullptr});
  EXPECT_EQ(dir_.read("OUT.DAT"), record(0, 10) + record(1, 10) + record(2, 10) + record(3, 10) + record(4, 10));
}

// A terminating signal ends a write that waits: the run is to end, the file
// keeps whole records, and what is left is still buffered for the end.
TEST_F(WriterFixture, ASignalEndsTheWriteWithWholeRecordsKept) {
  RecordWriter out = writer(10, 1000);
  faults_.add({Call::kWrite, "", 0, FsStatus::interrupted(SIGTERM), 1, 25});
  for (int i = 0; i < 3; ++i) out.append(record(i, 10).data(), 10, false, {&no_prompt_, &failures_});
  try {
    out.flush({&no_prompt_, &failures_});
    ADD_FAILURE() << "no Interrupted";
  } catch (const Interrupted& interrupted) {
    EXPECT_EQ(interrupted.signal_number, SIGTERM);
  }
  EXPECT_EQ(dir_.read("OUT.DAT"), record(0, 10) + record(1, 10));
  EXPECT_TRUE(failures_.errors.empty());
  out.flush({nullptr, nullptr});
  EXPECT_EQ(dir_.read("OUT.DAT"), record(0, 10) + record(1, 10) + record(2, 10));
}

// Where the cut at the failure itself failed, the end of the run cuts the
// piece away; a file of whole records after its start is left alone.
TEST_F(WriterFixture, KeepWholeRecordsCutsWhatTheFailureLeft) {
  dir_.write("OUT.DAT", "abc");
  RecordWriter out = RecordWriter(&faults_, handle_, 3, 10, 1000);
  int64_t ignored;
  EXPECT_TRUE(faults_.seek(handle_, 3, Whence::kStart, &ignored).ok());
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 1, 25});
  faults_.add({Call::kTruncate, "", 0, FsStatus::failure(dos::kAccessDenied)});
  for (int i = 0; i < 3; ++i) out.append(record(i, 10).data(), 10, false, {&no_prompt_, &failures_});
  out.flush({&no_prompt_, &failures_});
  EXPECT_EQ(dir_.read("OUT.DAT").size(), 28u);
  EXPECT_TRUE(out.keep_whole_records().ok());
  EXPECT_EQ(dir_.read("OUT.DAT"), "abc" + record(0, 10) + record(1, 10));
  EXPECT_TRUE(out.keep_whole_records().ok());
  EXPECT_EQ(dir_.read("OUT.DAT").size(), 23u);
}

TEST_F(WriterFixture, KeepWholeRecordsReportsACutThatFails) {
  RecordWriter out = writer(10, 1000);
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 1, 5});
  faults_.add({Call::kTruncate, "", 0, FsStatus::failure(dos::kAccessDenied), 2});
  out.append(record(0, 10).data(), 10, false, {&no_prompt_, &failures_});
  out.flush({&no_prompt_, &failures_});
  EXPECT_EQ(out.keep_whole_records().error, dos::kAccessDenied);
}

TEST_F(WriterFixture, CriticalErrorRetriedGoesOnWhereItStopped) {
  RecordWriter out = writer(10, 1000);
  faults_.add({Call::kWrite, "", 0, FsStatus::critical_error(), 1, 15});
  ScriptedPrompt retry_once({true});
  for (int i = 0; i < 3; ++i) out.append(record(i, 10).data(), 10, false, {&retry_once, &failures_});
  out.flush({&retry_once, &failures_});
  EXPECT_EQ(retry_once.asked, 1);
  EXPECT_TRUE(failures_.errors.empty());
  EXPECT_EQ(dir_.read("OUT.DAT"), record(0, 10) + record(1, 10) + record(2, 10));
}

// Ignoring a critical error never passes a lost record off as written: it
// is reported as the failure 83.
TEST_F(WriterFixture, CriticalErrorIgnoredIsAFailure83) {
  RecordWriter out = writer(10, 1000);
  faults_.add({Call::kWrite, "", 0, FsStatus::critical_error(), 1, 15});
  ScriptedPrompt ignore({false});
  for (int i = 0; i < 3; ++i) out.append(record(i, 10).data(), 10, false, {&ignore, &failures_});
  out.flush({&ignore, &failures_});
  EXPECT_EQ(failures_.errors, std::vector<int>{dos::kFailOnCriticalError});
  EXPECT_EQ(dir_.read("OUT.DAT"), record(0, 10) + record(2, 10));
}

TEST_F(WriterFixture, SyncFailureIsReported) {
  RecordWriter out = writer(10, 1000);
  faults_.add({Call::kSync, "", 0, FsStatus::failure(dos::kGeneralFailure)});
  out.append(record(0, 10).data(), 10, false, {&no_prompt_, &failures_});
  out.flush_and_sync({&no_prompt_, &failures_});
  EXPECT_EQ(faults_.syncs, 1);
  EXPECT_EQ(failures_.errors, std::vector<int>{dos::kGeneralFailure});
}

// A write-out asked for while one is under way (from the halt it shows)
// does nothing, so the records are neither written twice nor reordered.
TEST_F(WriterFixture, WriteOutDuringAWriteOutReturnsAtOnce) {
  struct Reentering : WriteFailureHandler {
    RecordWriter* writer;
    RecordingFailures* inner;
    void record_lost(const FsStatus&) override { writer->flush({nullptr, inner}); }
  } reentering;
  RecordWriter out = writer(10, 1000);
  reentering.writer = &out;
  reentering.inner = &failures_;
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 1, 0});
  for (int i = 0; i < 3; ++i) out.append(record(i, 10).data(), 10, false, {&no_prompt_, &reentering});
  out.flush({&no_prompt_, &reentering});
  EXPECT_EQ(dir_.read("OUT.DAT"), record(1, 10) + record(2, 10));
}

}  // namespace
}  // namespace fw
