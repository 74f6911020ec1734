#include "framework/files/record_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "framework/console/scripted_console.h"
#include "framework/cycle/program.h"
#include "framework/cycle/run.h"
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

class FileProgram : public Program {
 public:
  std::vector<File*> files() override { return files_; }
  void detail_calculations(Run&) override {}
  std::vector<File*> files_;
};

// One run context over a scratch directory: keys for the halts, the files
// of the scratch directory behind a fault-injecting file system.
class RecordFileTest : public ::testing::Test {
 protected:
  RecordFileTest() : in_(dir_.dir()), real_(make_posix_file_system({})), faults_(real_.get()) {
    platform_.console = &console_;
    platform_.file_system = &faults_;
  }

  fw::Run& run(std::vector<RecordFile*> files, Assignments assignments = {}) {
    program_.files_.assign(files.begin(), files.end());
    platform_.assignments = std::move(assignments);
    run_ = std::make_unique<fw::Run>(program_, platform_);
    return *run_;
  }
  // One 512-byte record of each letter.
  static void write_records(RecordFile& file, fw::Run& r, const std::string& letters) {
    for (char letter : letters) {
      std::fill_n(file.record_area(), 512, letter);
      file.write(r);
    }
  }
  // The rows of every halt shown, "HALT EXIT #: nn ..." trimmed.
  std::vector<std::string> halts() const {
    std::vector<std::string> rows;
    for (const std::string& entry : console_.log())
      if (entry.rfind("24|", 0) == 0) rows.push_back(entry.substr(entry.find_first_not_of(' ', 3)));
    return rows;
  }

  TempDir dir_;
  InDirectory in_;
  std::unique_ptr<FileSystem> real_;
  FaultFileSystem faults_;
  ScriptedConsole console_;
  Platform platform_;
  FileProgram program_;
  std::unique_ptr<fw::Run> run_;
};

TEST_F(RecordFileTest, OpenForExtensionKeepsContentAndOverwritesAFinal1A) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    int records;
    std::string after;
  };
  // clang-format off
  const Case kCases[] = {
      {"ends in 1A", "abc\x1A", 2, "abcXX"},
      {"ends in another byte", "abc", 2, "abcXX"},
      {"missing", nullptr, 2, "XX"},
      {"empty", "", 1, "X"},
      {"1A kept when nothing is written", "abc\x1A", 0, "abc\x1A"},
      {"only a 1A", "\x1A", 1, "X"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    std::filesystem::remove(dir_.path("INFILE2.DAT"));
    if (c.before) dir_.write("INFILE2.DAT", c.before);
    RecordFile file({"INFILE2", FileUse::kExtend, 1});
    fw::Run& r = run({});
    file.open(r);
    ASSERT_TRUE(file.is_open()) << c.name;
    for (int i = 0; i < c.records; ++i) {
      file.record_area()[0] = 'X';
      file.write(r);
    }
    file.close(r);
    EXPECT_EQ(dir_.read("INFILE2.DAT"), c.after) << c.name;
  }
  EXPECT_TRUE(halts().empty());
}

// A file of whole records has no end-of-file mark after them: a last record
// that happens to end in 1A keeps it.
// The record area serves every record of the file: where a record's places
// leave gaps, its fill shows there, never a byte of the record before it.
// Where the places cover the record, the build may leave the fill out; it
// must not where they do not.
TEST_F(RecordFileTest, AnOutputRecordHoldsItsFillWhereNoFieldIsPlaced) {
  Chars<256> a(std::string(256, 'a')), b(std::string(256, 'b'));
  Chars<10> c("cccccccccc");
  struct Place {
    int position;
    FieldRef field;
  };
  struct Case {
    const char* name;
    std::vector<Place> places;
  };
  // clang-format off
  const Case kCases[] = {
      {"two halves cover it", {{1, a}, {257, b}}},
      {"first half only", {{1, a}}},
      {"second half only", {{257, b}}},
      {"a gap between two places", {{1, c}, {257, b}}},
      {"a short field at the end", {{1, a}, {503, c}}},
      {"nothing placed", {}},
  };
  // clang-format on
  for (const Case& k : kCases) {
    RecordFile file({"FILSEC1", FileUse::kOutput, 512});
    fw::Run& r = run({&file});
    file.open(r);
    fill(file.record_area(), 512, 'p');  // the record before: no blank anywhere
    file.write(r);
    fill(file.record_area(), 512, ' ');
    std::string expected(512, ' ');
    for (const Place& place_of : k.places) {
      place(file.record_area(), place_of.position, place_of.field);
      expected.replace(static_cast<size_t>(place_of.position - 1), static_cast<size_t>(place_of.field.length()),
                       place_of.field.view());
    }
    file.write(r);
    file.close(r);
    EXPECT_EQ(dir_.read("FILSEC1.DAT"), std::string(512, 'p') + expected) << k.name;
  }
  EXPECT_TRUE(halts().empty());
}

// A record begun with blank_record may be built in the output buffer, where
// it is written from: it must still read as the record area does, before
// and after its write, across buffer write-outs and the end of the file.
TEST_F(RecordFileTest, ARecordBuiltInTheOutputBufferKeepsTheRecordAreasBytes) {
  RecordFile file({"FILSEC1", FileUse::kOutput, 512});
  fw::Run& r = run({&file});
  file.open(r);
  std::string expected;
  auto record_of = [](int n) {
    return std::string(511, static_cast<char>('a' + n % 26)) + static_cast<char>('0' + n % 10);
  };
  // More records than one buffer holds, so that slots run out and come back.
  for (int n = 0; n < 300; ++n) {
    char* area = file.blank_record();
    EXPECT_EQ(std::string(area, 512), std::string(512, ' ')) << n;
    const std::string record = record_of(n);
    std::copy(record.begin(), record.end(), area);
    // A write-out between the build and the write (a halt, a prompt) must
    // not lose or move the record being built.
    if (n % 7 == 3) r.flush_files();
    file.write(r);
    expected += record;
    EXPECT_EQ(std::string(file.record_area(), 512), record) << n;
    // The record written, changed through the area and written again.
    if (n % 50 == 10) {
      file.record_area()[0] = '#';
      file.write(r);
      expected += '#' + record.substr(1);
    }
  }
  // Begun, never written: nothing of it reaches the file.
  std::copy_n("unwritten", 9, file.blank_record());
  file.close(r);
  EXPECT_EQ(std::string(file.record_area(), 9), "unwritten");
  EXPECT_EQ(dir_.read("FILSEC1.DAT"), expected);
  EXPECT_TRUE(halts().empty());
}

// A record written from its layout: one whose fields cover it is built on
// whatever the output buffer held there, one with a gap (or a layout
// shorter than the file's records) still has its blanks, across buffer
// write-outs, and the record area shows the record written.
TEST_F(RecordFileTest, ARecordWrittenFromItsLayoutHasTheBytesOfFillAndPlace) {
  RecordFile file({"FILSEC1", FileUse::kOutput, 512});
  fw::Run& r = run({&file});
  file.open(r);
  Chars<256> first;
  Chars<256> second;
  const OutputRecord whole(512, {{1, first}, {257, second}});
  const OutputRecord with_gap(512, {{1, first}, {258, FieldRef(second.data(), 255)}});
  const OutputRecord short_layout(256, {{1, first}});
  ASSERT_FALSE(whole.needs_blank_fill());
  std::string expected;
  for (int n = 0; n < 300; ++n) {
    std::fill_n(first.data(), 256, static_cast<char>('a' + n % 26));
    std::fill_n(second.data(), 256, static_cast<char>('0' + n % 10));
    const std::string halves = std::string(first.view()) + std::string(second.view());
    std::string record;
    switch (n % 3) {
      case 0: file.write(r, whole), record = halves; break;
      case 1: file.write(r, with_gap), record = halves.substr(0, 256) + ' ' + halves.substr(256, 255); break;
      default: file.write(r, short_layout), record = halves.substr(0, 256) + std::string(256, ' '); break;
    }
    if (n % 7 == 3) r.flush_files();
    expected += record;
    EXPECT_EQ(std::string(file.record_area(), 512), record) << n;
  }
  file.close(r);
  EXPECT_EQ(dir_.read("FILSEC1.DAT"), expected);
  EXPECT_TRUE(halts().empty());
}

// The record area lies inside the file object, sized for the longest record.
TEST(RecordFileDeclarationTest, ARecordLengthOutsideOneTo512IsRefused) {
  for (int length : {0, -1, kMaxRecordLength + 1})
    EXPECT_THROW(RecordFile({"BIG", FileUse::kOutput, length}), std::length_error) << length;
  EXPECT_EQ(RecordFile({"BIG", FileUse::kOutput, kMaxRecordLength}).record_length(), kMaxRecordLength);
}

TEST_F(RecordFileTest, OpenForExtensionKeepsA1AThatEndsAWholeRecord) {
  dir_.write("INFILE2.DAT", "abc\x1A");
  RecordFile file({"INFILE2", FileUse::kExtend, 4});
  fw::Run& r = run({&file});
  file.open(r);
  std::copy_n("WXYZ", 4, file.record_area());
  file.write(r);
  file.close(r);
  EXPECT_EQ(dir_.read("INFILE2.DAT"), "abc\x1AWXYZ");
}

TEST_F(RecordFileTest, OutputFileIsEmptiedAtOpenEvenWhenNothingIsWritten) {
  dir_.write("FILSEC1.DAT", "old content");
  RecordFile file({"FILSEC1", FileUse::kOutput, 512});
  fw::Run& r = run({&file});
  file.open(r);
  file.close(r);
  EXPECT_EQ(dir_.read("FILSEC1.DAT"), "");
}

TEST_F(RecordFileTest, TextRecordsAreTrimmedAndEndInACarriageReturn) {
  // clang-format off
  const std::pair<std::string, std::string> kRecords[] = {
      {"ECHO OFF" + std::string(72, ' '), "ECHO OFF\r"},
      {std::string(80, ' '), "\r"},
      {"A  B" + std::string(3, '\0') + " " + std::string(72, '\0'), "A  B\r"},
      {std::string(80, 'Z'), std::string(80, 'Z') + "\r"},
  };
  // clang-format on
  for (const auto& [record, stored] : kRecords) {
    RecordFile file({"DIV2", FileUse::kOutput, 80, RecordForm::kText});
    fw::Run& r = run({});
    file.open(r);
    std::copy(record.begin(), record.end(), file.record_area());
    file.write(r);
    file.close(r);
    EXPECT_EQ(dir_.read("DIV2.DAT"), stored);
  }
}

TEST_F(RecordFileTest, InputIsLookedForByNameAloneInTheCurrentDirectory) {
  dir_.write("BIG.DAT", std::string(512, 'b'));
  RecordFile file({"INFILE1", FileUse::kPrimaryInput, 512});
  fw::Run& r = run({&file}, {{"INFILE1", "A:\\DATA\\BIG.DAT"}});
  file.open(r);
  EXPECT_TRUE(file.is_open());
  EXPECT_TRUE(file.read_next_primary(r));
  EXPECT_FALSE(file.read_next_primary(r));
}

TEST_F(RecordFileTest, OpenFailuresHaltWithTheEndingChoicesOnly) {
  struct Case {
    const char* name;
    FileUse use;
    FsStatus failure;
    const char* halt;
  };
  // clang-format off
  const Case kCases[] = {
      {"input not found", FileUse::kInput, FsStatus::failure(2), "HALT EXIT #: 31    FILE NAME: DVPARM"},
      {"input sharing violation", FileUse::kInput, FsStatus::failure(32), "HALT EXIT #: 41    FILE NAME: DVPARM"},
      {"output denied", FileUse::kOutput, FsStatus::failure(5), "HALT EXIT #: 32    FILE NAME: DVPARM"},
      {"output in use", FileUse::kOutput, FsStatus::failure(32), "HALT EXIT #: 42    FILE NAME: DVPARM"},
      {"extension cannot be created", FileUse::kExtend, FsStatus::failure(3), "HALT EXIT #: 32    FILE NAME: DVPARM"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    console_ = ScriptedConsole("013");
    faults_.clear();
    faults_.add({Call::kOpen, "", 0, c.failure, 100});
    RecordFile file({"DVPARM", c.use, 50});
    fw::Run& r = run({});
    EXPECT_THROW(file.open(r), AbortRun) << c.name;
    ASSERT_EQ(halts().size(), 1u) << c.name;
    EXPECT_EQ(halts()[0], c.halt) << c.name;
    EXPECT_EQ(console_.bells(), 2) << c.name;  // 0 and 1 are not offered
    EXPECT_FALSE(file.is_open());
  }
}

TEST_F(RecordFileTest, PrinterAsInputHalts36) {
  console_ = ScriptedConsole("3");
  RecordFile file({"INFILE1", FileUse::kPrimaryInput, 512});
  fw::Run& r = run({&file}, {{"INFILE1", "LPT1"}});
  EXPECT_THROW(file.open(r), AbortRun);
  EXPECT_EQ(halts(), std::vector<std::string>{"HALT EXIT #: 36    FILE NAME: INFILE1"});
}

TEST_F(RecordFileTest, ReadByRelativeRecordNumber) {
  struct Case {
    const char* name;
    std::string file;
    int number;
    std::string keys;
    std::vector<std::string> halts;
    bool found;
  };
  // clang-format off
  const Case kCases[] = {
      {"record 1 of an empty file", "", 1, "", {}, false},
      {"record 1", std::string(51, 'p'), 1, "", {}, true},
      {"record 2 beyond the end", std::string(100, 'p'), 3, "", {}, false},
      {"a single byte after record 1", std::string(51, 'p'), 2, "0", {"HALT EXIT #: 81    FILE NAME: DVPARM"}, false},
      {"record number 0", std::string(51, 'p'), 0, "0", {"HALT EXIT #: 28"}, false},
      {"short record", "short", 1, "0", {"HALT EXIT #: 81    FILE NAME: DVPARM"}, false},
  };
  // clang-format on
  for (const Case& c : kCases) {
    console_ = ScriptedConsole(c.keys);
    dir_.write("DVPARM.DAT", c.file);
    RecordFile file({"DVPARM", FileUse::kInput, 50});
    bool taken_in = false;
    file.record_types.push_back({{}, 0, [&](fw::Run&, const char*) { taken_in = true; }});
    fw::Run& r = run({&file});
    file.open(r);
    Number<1> number(static_cast<unsigned>(c.number));
    file.read_by_number(r, number, 50);
    EXPECT_EQ(r.on(50), !c.found) << c.name;
    EXPECT_EQ(taken_in, c.found) << c.name;
    EXPECT_EQ(halts(), c.halts) << c.name;
    file.close(r);
  }
}

TEST_F(RecordFileTest, NotFoundWithoutIndicatorHalts30AndEndWithoutIndicatorHalts18) {
  dir_.write("DVPARM.DAT", "");
  dir_.write("DIRIN.DAT", "");
  console_ = ScriptedConsole("00");
  RecordFile dvparm({"DVPARM", FileUse::kInput, 50});
  RecordFile dirin({"DIRIN", FileUse::kInput, 64, RecordForm::kText});
  fw::Run& r = run({&dvparm, &dirin});
  dvparm.open(r);
  dirin.open(r);
  Number<1> one(1);
  dvparm.read_by_number(r, one, 0);
  dirin.read_next(r, 0);
  EXPECT_EQ(halts(),
            (std::vector<std::string>{"HALT EXIT #: 30    FILE NAME: DVPARM", "HALT EXIT #: 18    FILE NAME: DIRIN"}));
}

TEST_F(RecordFileTest, ShortLastRecordEndsTheFileAfterItsHalt) {
  dir_.write("INFILE1.DAT", std::string(1000, 'x'));
  for (const char* keys : {"0", "1"}) {
    console_ = ScriptedConsole(keys);
    RecordFile file({"INFILE1", FileUse::kPrimaryInput, 512});
    fw::Run& r = run({&file});
    file.open(r);
    EXPECT_TRUE(file.read_next_primary(r));
    if (keys[0] == '0') {
      EXPECT_FALSE(file.read_next_primary(r));
    } else {
      EXPECT_THROW(file.read_next_primary(r), SkipCycle);
    }
    EXPECT_FALSE(file.read_next_primary(r)) << "the next read finds the end";
    file.close(r);
  }
}

TEST_F(RecordFileTest, LineTooLongHalts82AndSkipGoesOnWithTheNextLine) {
  dir_.write("DIRIN.DAT", std::string(65, 'L') + "\r\n" + std::string(64, 'n') + "\r\n");
  console_ = ScriptedConsole("01");
  RecordFile file({"DIRIN", FileUse::kInput, 64, RecordForm::kText});
  std::string line;
  file.record_types.push_back({{}, 0, [&](fw::Run&, const char* record) { line.assign(record, 64); }});
  fw::Run& r = run({&file});
  file.open(r);
  EXPECT_THROW(file.read_next(r, 50), SkipCycle);
  EXPECT_EQ(console_.bells(), 1);  // 0 is not offered
  file.read_next(r, 50);
  EXPECT_EQ(line, std::string(64, 'n'));
  EXPECT_FALSE(r.on(50));
}

TEST_F(RecordFileTest, WriteErrorHaltsForThatFileAndContinueGoesOn) {
  console_ = ScriptedConsole("0");
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 1, 700});
  RecordFile file({"FILSEC1", FileUse::kOutput, 512});
  fw::Run& r = run({&file});
  file.open(r);
  write_records(file, r, "abc");
  file.close(r);
  EXPECT_EQ(halts(), std::vector<std::string>{"HALT EXIT #: 34    FILE NAME: FILSEC1"});
  EXPECT_EQ(dir_.read("FILSEC1.DAT"), std::string(512, 'a') + std::string(512, 'c'));
}

// ABORT at a write error while closing: the run ends, but the records
// after the failing one were written before the halt and reach the file.
TEST_F(RecordFileTest, AbortAtAWriteErrorWhileClosingKeepsTheRecordsAfterIt) {
  console_ = ScriptedConsole("3");
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 1, 0});
  RecordFile file({"INFILE2", FileUse::kExtend, 512});
  fw::Run& r = run({&file});
  file.open(r);
  write_records(file, r, "abc");
  EXPECT_THROW(file.close(r), AbortRun);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(dir_.read("INFILE2.DAT"), std::string(512, 'b') + std::string(512, 'c'));
}

// SKIP at a write error while closing: no cycle is left to skip, so it
// goes on as CONTINUE does, and every further record lost halts again.
TEST_F(RecordFileTest, SkipAtAWriteErrorWhileClosingGoesOnAsContinue) {
  console_ = ScriptedConsole("10");
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 2, 0});
  RecordFile file({"INFILE2", FileUse::kExtend, 512});
  fw::Run& r = run({&file});
  file.open(r);
  write_records(file, r, "abc");
  file.close(r);
  EXPECT_EQ(halts(), std::vector<std::string>(2, "HALT EXIT #: 34    FILE NAME: INFILE2"));
  EXPECT_EQ(dir_.read("INFILE2.DAT"), std::string(512, 'c'));
}

// "C" at a device error while closing: the run ends at once, and the file
// keeps what it had before the run and every record the device takes.
TEST_F(RecordFileTest, CancelWhileClosingKeepsWholeRecords) {
  struct Case {
    const char* name;
    int failing_writes;
    std::string after;
  };
  // clang-format off
  const Case kCases[] = {
      {"the device takes the rest", 0, "old" + std::string(512, 'a') + std::string(512, 'b') + std::string(512, 'c')},
      {"the device takes nothing more", 100, "old" + std::string(512, 'a')},
  };
  // clang-format on
  for (const Case& c : kCases) {
    console_ = ScriptedConsole("C");
    dir_.write("INFILE2.DAT", "old");
    faults_.clear();
    // The block breaks in its second record; the writes after it fail too.
    faults_.add({Call::kWrite, "", 0, FsStatus::critical_error(), 1, 700});
    faults_.add({Call::kWrite, "", 1, FsStatus::critical_error(), c.failing_writes, 0});
    RecordFile file({"INFILE2", FileUse::kExtend, 512});
    fw::Run& r = run({&file});
    file.open(r);
    write_records(file, r, "abc");
    EXPECT_THROW(file.close(r), CancelRun) << c.name;
    EXPECT_FALSE(file.is_open()) << c.name;
    EXPECT_EQ(dir_.read("INFILE2.DAT"), c.after) << c.name;
  }
}

// A piece of a record that nothing could cut away is cut at the end of the
// run; where even that fails, standard error says so, with the host path.
TEST_F(RecordFileTest, ACutThatFailsIsSaidOnStandardError) {
  console_ = ScriptedConsole("0");
  faults_.add({Call::kWrite, "", 0, FsStatus::failure(dos::kGeneralFailure), 1, 700});
  faults_.add({Call::kTruncate, "", 0, FsStatus::failure(dos::kAccessDenied), 100});
  RecordFile file({"FILSEC1", FileUse::kOutput, 512});
  fw::Run& r = run({&file});
  file.open(r);
  write_records(file, r, "ab");
  ::testing::internal::CaptureStderr();
  file.close(r);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "FILSEC1 is " + dir_.path("FILSEC1.DAT") + ": it cannot be cut back to its last whole record: " +
                      FsStatus::failure(dos::kAccessDenied).text() + "\n");
}

TEST_F(RecordFileTest, SyncFailureAtCloseIsAWriteError) {
  console_ = ScriptedConsole("0");
  faults_.add({Call::kSync, "", 0, FsStatus::failure(dos::kGeneralFailure)});
  RecordFile file({"INFILE2", FileUse::kExtend, 512});
  fw::Run& r = run({&file});
  file.open(r);
  file.write(r);
  file.close(r);
  EXPECT_EQ(halts(), std::vector<std::string>{"HALT EXIT #: 34    FILE NAME: INFILE2"});
  EXPECT_FALSE(file.is_open());
}

// "I(gnore)" on a failing write is the write-error halt 44, never a silent
// loss; "C(ancel)" ends the run at once.
TEST_F(RecordFileTest, CriticalErrorChoicesOnAWrite) {
  {
    console_ = ScriptedConsole("i0");
    faults_.add({Call::kWrite, "", 0, FsStatus::critical_error(), 1, 0});
    RecordFile file({"FILSEC1", FileUse::kOutput, 512});
    fw::Run& r = run({&file});
    file.open(r);
    file.write(r);
    file.close(r);
    std::vector<std::string> rows = halts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "Critical error, hit C(ancel), I(gnore), or any key to retry");
    EXPECT_EQ(rows[1], "HALT EXIT #: 44    FILE NAME: FILSEC1");
  }
  {
    console_ = ScriptedConsole("C");
    faults_.add({Call::kWrite, "", 0, FsStatus::critical_error(), 1, 0});
    RecordFile file({"FILSEC2", FileUse::kOutput, 512});
    fw::Run& r = run({&file});
    file.open(r);
    file.write(r);
    EXPECT_THROW(file.close(r), CancelRun);
  }
}

// Whatever a halt is about, the records written before it are in their
// files when it shows.
TEST_F(RecordFileTest, BufferedRecordsReachTheFileBeforeAHaltShows) {
  class Snapshot : public ScriptedConsole {
   public:
    Snapshot(const TempDir& dir) : ScriptedConsole("0"), dir_(dir) {}
    void show_prompt(std::string_view reason, std::string_view row24, std::string_view row25) override {
      seen = dir_.read("FILSEC1.DAT");
      ScriptedConsole::show_prompt(reason, row24, row25);
    }
    std::string seen;
    const TempDir& dir_;
  } snapshot(dir_);
  platform_.console = &snapshot;
  dir_.write("DVPARM.DAT", "");
  RecordFile out({"FILSEC1", FileUse::kOutput, 512});
  RecordFile dvparm({"DVPARM", FileUse::kInput, 12});
  fw::Run& r = run({&out, &dvparm});
  out.open(r);
  dvparm.open(r);
  std::fill_n(out.record_area(), 512, 'w');
  out.write(r);
  Number<1> one(1);
  dvparm.read_by_number(r, one, 0);  // halt 30
  EXPECT_EQ(snapshot.seen, std::string(512, 'w'));
}

}  // namespace
}  // namespace fw
