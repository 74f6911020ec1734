/*
 * Checks that RecordReader returns the right outcomes and bytes for fixed-length records, records
 * read in place, reads at an offset and CR LF lines. The tests go through ReaderFixture, which
 * writes the given bytes to a file, opens it and puts a reader with a 512-byte buffer on the
 * handle. Its read_ helpers loop over one kind of read and return a list of outcomes and texts to
 * compare; tests that need single steps or a prompt call reader() themselves. Two tests pass in a
 * fault-injecting file system, so that a read fails at a chosen moment.
 */
#include "framework/files/record_reader.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "framework/files/file_system-posix.h"
#include "framework/files/testing/fault_file_system.h"
#include "framework/files/testing/temp_dir.h"

namespace fw {
namespace {

using Outcome = RecordReader::Outcome;
using testing::InDirectory;
using testing::TempDir;

// Reads a file to its end with a small buffer, so records and lines cross
// buffer boundaries; each outcome with the record's bytes.
class ReaderFixture {
 public:
  // The file is always opened and closed through fs_, and only the reader works through the
  // wrapper. The wrapper therefore has to accept a handle that another file system object opened.
  explicit ReaderFixture(const std::string& bytes, FileSystem* wrapper = nullptr)
      : in_(dir_.dir()), fs_(make_posix_file_system({})) {
    dir_.write("IN.DAT", bytes);
    fs = wrapper ? wrapper : fs_.get();
    // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a constructor.
    EXPECT_TRUE(fs_->open_input("IN.DAT", Share::kDenyNone, &handle_).ok());
    reader_ = std::make_unique<RecordReader>(fs, handle_, 512);
  }
  // Runs before the members are destroyed, so fs_ is still there to close the handle.
  ~ReaderFixture() { (void)fs_->close(handle_); }

  // The list ends with the first outcome other than kRecord, so after a kShort there is no kEnd
  // entry. The limit makes a reader that never reports the end fail the comparison instead of
  // hanging the test.
  std::vector<std::pair<Outcome, std::string>> read_fixed(int length, int limit = 100) {
    std::vector<std::pair<Outcome, std::string>> results;
    std::string record(static_cast<size_t>(length), '?');
    for (int i = 0; i < limit; ++i) {
      RecordReader::Result result = reader_->next_fixed(record.data(), length, nullptr);
      // At the end the record may still hold the bytes of the read before, so its text is left
      // out.
      results.emplace_back(result.outcome, result.outcome == Outcome::kEnd ? "" : record);
      if (result.outcome != Outcome::kRecord) break;
    }
    return results;
  }
  // As read_fixed, through next_fixed_in_place: each record with the two
  // bytes after it, which must be readable wherever the record lies.
  std::vector<std::pair<Outcome, std::string>> read_fixed_in_place(int length, int limit = 100) {
    std::vector<std::pair<Outcome, std::string>> results;
    std::string area(static_cast<size_t>(length) + 2, '?');
    for (int i = 0; i < limit; ++i) {
      const char* record = nullptr;
      RecordReader::Result result = reader_->next_fixed_in_place(area.data(), length, &record, nullptr);
      // Copied at once, since the pointer is good only until the next read. Taking length + 2
      // bytes touches the two bytes after the record; they are then cut off, as their values are
      // not fixed.
      const std::string with_after(record, static_cast<size_t>(length) + 2);
      results.emplace_back(result.outcome,
                           result.outcome == Outcome::kEnd ? "" : with_after.substr(0, static_cast<size_t>(length)));
      if (result.outcome != Outcome::kRecord) break;
    }
    return results;
  }
  // Unlike read_fixed, this goes on after kTooLong, to show that the next line is found intact.
  // Only a kRecord keeps its text.
  std::vector<std::pair<Outcome, std::string>> read_lines(int length, int limit = 100) {
    std::vector<std::pair<Outcome, std::string>> results;
    std::string record(static_cast<size_t>(length), '?');
    for (int i = 0; i < limit; ++i) {
      RecordReader::Result result = reader_->next_line(record.data(), length, nullptr);
      results.emplace_back(result.outcome, result.outcome == Outcome::kRecord ? record : "");
      if (result.outcome == Outcome::kEnd || result.outcome == Outcome::kReadError) break;
    }
    return results;
  }
  RecordReader& reader() { return *reader_; }

  // Not owned: either fs_ or the caller's wrapper, which must outlive the fixture.
  FileSystem* fs;

 private:
  // The order matters: in_ is built from dir_, and destruction in reverse order lets go of in_
  // before dir_.
  TempDir dir_;
  InDirectory in_;
  std::unique_ptr<FileSystem> fs_;
  int handle_ = -1;
  std::unique_ptr<RecordReader> reader_;
};

// Steps of 7 modulo 256 give 256 different values before repeating, so a record starting a few
// bytes off does not match. The data also contains 1A bytes, which must be read as ordinary ones:
// with seed 5, byte 3 is 5 + 21 = 26, or 1A.
std::string bytes_of(size_t count, char seed) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(seed + i * 7);
  return bytes;
}

// Two records take 1024 bytes. One 1A after them is the end, but two are a short record of 2
// bytes, and a 1A followed by 511 bytes is a whole record.
TEST(FixedReaderTest, WholeRecordsThenTheEndByThe1ARule) {
  std::string two = bytes_of(1024, 3);
  struct Case {
    std::string name;
    std::string file;
    std::vector<Outcome> outcomes;
  };
  // clang-format off
  const Case kCases[] = {
      {"empty", "", {Outcome::kEnd}},
      {"two records", two, {Outcome::kRecord, Outcome::kRecord, Outcome::kEnd}},
      {"a single 1A after them", two + "\x1A", {Outcome::kRecord, Outcome::kRecord, Outcome::kEnd}},
      {"1A with more after it", two + "\x1A\x1A", {Outcome::kRecord, Outcome::kRecord, Outcome::kShort}},
      {"a short last record", bytes_of(1000, 1), {Outcome::kRecord, Outcome::kShort}},
      {"only a 1A", "\x1A", {Outcome::kEnd}},
      {"1A starting a whole record", std::string("\x1A") + bytes_of(511, 2), {Outcome::kRecord, Outcome::kEnd}},
      {"many buffers", bytes_of(512 * 5, 9), {Outcome::kRecord, Outcome::kRecord, Outcome::kRecord,
                                              Outcome::kRecord, Outcome::kRecord, Outcome::kEnd}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    ReaderFixture fixture(c.file);
    auto results = fixture.read_fixed(512);
    ASSERT_EQ(results.size(), c.outcomes.size()) << c.name;
    std::string joined;
    for (size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].first, c.outcomes[i]) << c.name << " read " << i;
      // A short record is left out because its blanks are not in the file.
      if (results[i].first == Outcome::kRecord) joined += results[i].second;
    }
    EXPECT_EQ(joined, c.file.substr(0, joined.size())) << c.name;
  }
}

// Records read in place where they lie whole in the buffer, and copied where
// they cross its end or are the last, short one: the same outcomes and bytes
// as records always copied, for lengths that divide the 512-byte test
// buffer and lengths that do not.
TEST(FixedReaderTest, InPlaceReadsAsCopiedReads) {
  const std::string kFiles[] = {"",
                                "\x1A",
                                bytes_of(512, 1),
                                bytes_of(512, 1) + "\x1A",
                                bytes_of(512, 1) + "\x1A\x1A",
                                bytes_of(1000, 2),
                                bytes_of(2048, 3),
                                bytes_of(2048 + 299, 4),
                                bytes_of(2100, 5) + "\x1A"};
  for (const std::string& file : kFiles) {
    // 300 does not divide 512: the second record covers bytes 300 to 599 and so runs past the
    // first 512. With length 1, the longer files stop at the limit of 100 records.
    for (int length : {1, 100, 300, 512}) {
      ReaderFixture copied(file);
      ReaderFixture in_place(file);
      EXPECT_EQ(in_place.read_fixed_in_place(length), copied.read_fixed(length))
          << file.size() << " bytes in records of " << length;
    }
  }
}

TEST(FixedReaderTest, ShortLastRecordIsBlankFilled) {
  ReaderFixture fixture(bytes_of(1000, 1));
  auto results = fixture.read_fixed(512);
  ASSERT_EQ(results.size(), 2u);
  // 1000 - 512 leaves 488 bytes, and 24 blanks make up the 512.
  EXPECT_EQ(results[1].second, bytes_of(1000, 1).substr(512) + std::string(24, ' '));
}

TEST(FixedReaderTest, ReadAtAnOffsetThenOnFromThere) {
  std::string file = bytes_of(120, 5);
  ReaderFixture fixture(file);
  char record[50];
  EXPECT_EQ(fixture.reader().read_at(50, record, 50, nullptr).outcome, Outcome::kRecord);
  EXPECT_EQ(std::string(record, 50), file.substr(50, 50));
  // Reading goes on at byte 100, where only 20 of the 120 bytes are left. Having met the end of
  // the file here must not stop the jump back to 0 that follows.
  EXPECT_EQ(fixture.reader().next_fixed(record, 50, nullptr).outcome, Outcome::kShort);
  EXPECT_EQ(fixture.reader().read_at(0, record, 50, nullptr).outcome, Outcome::kRecord);
  EXPECT_EQ(std::string(record, 50), file.substr(0, 50));
  // An offset equal to the file's size is the end, not a seek error.
  EXPECT_EQ(fixture.reader().read_at(120, record, 50, nullptr).outcome, Outcome::kEnd);
}

TEST(FixedReaderTest, ReadErrorCarriesItsCode) {
  // The fixture's own file system does not exist until its constructor runs, so the wrapper gets a
  // separate one. Both are declared before the fixture and so outlive it.
  std::unique_ptr<FileSystem> real = make_posix_file_system({});
  testing::FaultFileSystem faults(real.get());
  using testing::Call;
  faults.add({Call::kRead, "", 0, FsStatus::failure(dos::kLockViolation)});
  ReaderFixture fixture(bytes_of(600, 1), &faults);
  char record[512];
  RecordReader::Result result = fixture.reader().next_fixed(record, 512, nullptr);
  EXPECT_EQ(result.outcome, Outcome::kReadError);
  EXPECT_EQ(result.error, dos::kLockViolation);
}

// A read that brought part of what it asked for and then met a device
// error, tried again: it goes on after that part, and the records come out
// as they are in the file.
TEST(FixedReaderTest, ARetriedReadGoesOnAfterWhatItBrought) {
  struct RetryOnce : CriticalErrorPrompt {
    int asked = 0;
    // Agrees to the first retry only; a second question would be refused and would show in the
    // count checked at the end.
    bool retry(const FsStatus&) override { return ++asked == 1; }
  } retry_once;
  std::unique_ptr<FileSystem> real = make_posix_file_system({});
  testing::FaultFileSystem faults(real.get());
  faults.add({testing::Call::kRead, "", 0, FsStatus::critical_error(EIO), 1, 300});
  // Exactly three records of 200, so a byte lost or read twice at the retry would shift a record
  // or change the final kEnd.
  const std::string file = bytes_of(600, 2);
  ReaderFixture fixture(file, &faults);
  char record[200];
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(fixture.reader().next_fixed(record, 200, &retry_once).outcome, Outcome::kRecord) << k;
    EXPECT_EQ(std::string(record, 200), file.substr(k * 200, 200)) << k;
  }
  EXPECT_EQ(fixture.reader().next_fixed(record, 200, &retry_once).outcome, Outcome::kEnd);
  EXPECT_EQ(retry_once.asked, 1);
}

// In "AB\r\r\n" the first CR is followed by another CR and stays in the text; the second one ends
// the line. Nine characters do not fit the record of 8, yet the line is consumed up to its end, so
// the next read returns X.
TEST(TextReaderTest, LinesEndInCarriageReturnAndLineFeed) {
  struct Case {
    std::string name;
    std::string file;
    std::vector<std::pair<Outcome, std::string>> lines;  // records of 8
  };
  // clang-format off
  const Case kCases[] = {
      {"empty", "", {{Outcome::kEnd, ""}}},
      {"two lines", "AB\r\nCD\r\n", {{Outcome::kRecord, "AB      "}, {Outcome::kRecord, "CD      "}, {Outcome::kEnd, ""}}},
      {"last line without line end", "AB\r\nCD", {{Outcome::kRecord, "AB      "}, {Outcome::kRecord, "CD      "}, {Outcome::kEnd, ""}}},
      {"lone CR and LF are characters", "A\rB\nC\r\n", {{Outcome::kRecord, "A\rB\nC   "}, {Outcome::kEnd, ""}}},
      {"CR before the line end", "AB\r\r\n", {{Outcome::kRecord, "AB\r     "}, {Outcome::kEnd, ""}}},
      {"CR at the very end", "AB\r", {{Outcome::kRecord, "AB\r     "}, {Outcome::kEnd, ""}}},
      {"empty line", "\r\nX\r\n", {{Outcome::kRecord, "        "}, {Outcome::kRecord, "X       "}, {Outcome::kEnd, ""}}},
      {"a single 1A at the end", "AB\r\n\x1A", {{Outcome::kRecord, "AB      "}, {Outcome::kEnd, ""}}},
      {"1A with a line end is a line", "\x1A\r\n", {{Outcome::kRecord, "\x1A       "}, {Outcome::kEnd, ""}}},
      {"a file of a single 1A", "\x1A", {{Outcome::kEnd, ""}}},
      {"1A with more after it is a line", "AB\r\n\x1A\x1A", {{Outcome::kRecord, "AB      "}, {Outcome::kRecord, "\x1A\x1A      "}, {Outcome::kEnd, ""}}},
      {"exactly the record length", "12345678\r\nX", {{Outcome::kRecord, "12345678"}, {Outcome::kRecord, "X       "}, {Outcome::kEnd, ""}}},
      {"one more is too long", "123456789\r\nX", {{Outcome::kTooLong, ""}, {Outcome::kRecord, "X       "}, {Outcome::kEnd, ""}}},
      {"too long at the end", "123456789", {{Outcome::kTooLong, ""}, {Outcome::kEnd, ""}}},
  };
  // clang-format on
  for (const Case& c : kCases) {
    ReaderFixture fixture(c.file);
    EXPECT_EQ(fixture.read_lines(8), c.lines) << c.name;
  }
}

// A line far longer than any buffer is passed over in constant memory; the
// line end that straddles two buffers still ends it.
TEST(TextReaderTest, VeryLongLineThenLineEndAcrossBuffers) {
  // The 511 characters put the CR at offset 511, the last byte of the first 512, and the LF at
  // offset 512. The 100000 characters span about 195 buffers and still give one kTooLong.
  std::string file = std::string(511, 'x') + "\r\nNEXT\r\n" + std::string(100000, 'y') + "\r\nLAST";
  ReaderFixture fixture(file);
  auto lines = fixture.read_lines(64);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].first, Outcome::kTooLong);
  EXPECT_EQ(lines[1].second, "NEXT" + std::string(60, ' '));
  EXPECT_EQ(lines[2].first, Outcome::kTooLong);
  EXPECT_EQ(lines[3].second, "LAST" + std::string(60, ' '));
  EXPECT_EQ(lines[4].first, Outcome::kEnd);
}

}  // namespace
}  // namespace fw
