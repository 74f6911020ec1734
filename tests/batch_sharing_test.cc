// The built batch programs and the files they share: two runs that write
// one file at the same time, an output that is one of the run's inputs
// (also through a symbolic or a hard link), and FIFOs whose other end never
// comes or stalls, left by a signal.
//
// A run that must still be running when the other starts reads its input
// from a FIFO that this test holds open: it cannot reach its end before the
// test lets it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"
#include "tests/support/started.h"
#include "tests/support/tmux.h"

namespace {

using e2e::eventually;
using e2e::Scratch;
using e2e::Started;

constexpr size_t kRecord = 512;
constexpr int kSignalSeconds = 10;

std::string input_records(size_t first, size_t count) {
  std::string bytes;
  for (size_t k = first; k < first + count; ++k) bytes += e2e::pattern(kRecord, static_cast<unsigned>(k));
  return bytes;
}

const std::string kEndingChoices = "2 - CONTROLLED ABORT  3 - ABORT";

// The two rows of a file halt that offers only the ends of the run.
bool shows_ending_halt(const std::string& err, int code, const std::string& file) {
  size_t at = err.find("HALT EXIT #: " + std::to_string(code) + "    FILE NAME: " + file + "\n");
  return at != std::string::npos && err.find(kEndingChoices, at) != std::string::npos;
}

off_t size_of(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// A FIFO in the scratch directory that this test holds open for writing, so
// a reader's open does not wait and its reads wait until records come or
// the FIFO is let go.
class HeldFifo {
 public:
  HeldFifo(const Scratch& s, const std::string& name) {
    const std::string path = s.path(name);
    if (mkfifo(path.c_str(), 0644) == 0) fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  ~HeldFifo() { let_go(); }
  bool ok() const { return fd_ >= 0; }
  // Writes the bytes, waiting while the reader has not taken enough of them;
  // false when it stops taking them.
  bool feed(const std::string& bytes) {
    size_t put = 0;
    eventually(
        [&] {
          ssize_t n = write(fd_, bytes.data() + put, bytes.size() - put);
          if (n > 0) put += static_cast<size_t>(n);
          return put == bytes.size();
        },
        20);
    return put == bytes.size();
  }
  // The reader then meets the end of its input.
  void let_go() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// ---- Two runs, one file: the second run's open is refused while the first
// runs, and the second changes nothing.

struct TwoWriters {
  const char* name;
  const char* program;
  std::vector<std::string> first_args;   // reads FEED.DAT, the held FIFO
  std::vector<std::string> second_args;  // reads BIG.DAT
  const char* shared_host;               // the file both write
  const char* shared_name;               // its name in the second run
};

void PrintTo(const TwoWriters& c, std::ostream* out) { *out << c.name; }

class TwoRunsOnOneFile : public ::testing::TestWithParam<TwoWriters> {};

TEST_P(TwoRunsOnOneFile, TheSecondHaltsBeforeItWritesAnything) {
  const TwoWriters& c = GetParam();
  Scratch s;
  const std::string before = std::string(c.program) == "section-join" ? e2e::pattern(1000, 41) : "";
  if (!before.empty()) s.write(c.shared_host, before);
  s.write("BIG.DAT", input_records(500, 300));
  s.write("DVPARM.DAT", std::string(c.program) == "section-join" ? e2e::combine_parameters(0, 999999999) : "");
  HeldFifo feed(s, "FEED.DAT");
  ASSERT_TRUE(feed.ok());
  Started first(c.program, c.first_args, s);
  // More than a block: the first run has put records on the shared file.
  const size_t kFed = 200;
  ASSERT_TRUE(feed.feed(input_records(1, kFed))) << c.name << ": " << s.read("stderr.txt");
  ASSERT_TRUE(eventually([&] { return size_of(s.path(c.shared_host)) >= static_cast<off_t>(before.size() + 65536); }))
      << c.name << ": " << s.read("stderr.txt");
  const std::string during = s.read(c.shared_host);

  e2e::Result second = e2e::run(c.program, c.second_args, s.dir(), "3", {}, 20);
  EXPECT_EQ(second.status, 4) << c.name;
  EXPECT_TRUE(shows_ending_halt(second.err, 42, c.shared_name)) << c.name << ": " << second.err;
  EXPECT_TRUE(s.read(c.shared_host) == during) << c.name << ": the second run changed the shared file";

  feed.let_go();
  EXPECT_EQ(first.wait_for_exit(), 0) << c.name << ": " << s.read("stderr.txt");
  EXPECT_TRUE(s.read(c.shared_host) == before + input_records(1, kFed)) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sharing, TwoRunsOnOneFile,
    ::testing::Values(TwoWriters{"two_joins", "section-join", {"INFILE1=FEED", "INFILE2=OUT"},
                                 {"INFILE1=BIG", "INFILE2=OUT"}, "OUT.DAT", "INFILE2"},
                      TwoWriters{"two_splits", "section-split", {"INFILE1=FEED", "FILSEC1=OUT"},
                                 {"INFILE1=BIG", "FILSEC1=OUT", "FILSEC2=TWO2", "FILSEC3=TWO3", "FILSEC4=TWO4",
                                  "FILSEC5=TWO5", "FILSEC6=TWO6"},
                                 "OUT.DAT", "FILSEC1"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A file that another run reads is not written either: run A holds its
// parameter file open for reading while it waits for input; a split that
// would make that file a section halts at its open and leaves it as it is.
TEST(TwoRunsOnOneFile, AFileThatAnotherRunReadsIsNotWritten) {
  Scratch s;
  const std::string parameters = e2e::combine_parameters(0, 999999999);
  s.write("PARMS.DAT", parameters);
  s.write("DVPARM.DAT", "");
  s.write("BIG.DAT", input_records(1, 10));
  HeldFifo feed(s, "FEED.DAT");
  ASSERT_TRUE(feed.ok());
  Started first("section-join", {"INFILE1=FEED", "DVPARM=PARMS", "INFILE2=OUT"}, s);
  ASSERT_TRUE(feed.feed(input_records(1, 3)));
  ASSERT_TRUE(eventually([&] { return first.waiting(); }));

  e2e::Result second = e2e::run("section-split", {"INFILE1=BIG", "FILSEC1=PARMS"}, s.dir(), "3", {}, 20);
  EXPECT_EQ(second.status, 4);
  EXPECT_TRUE(shows_ending_halt(second.err, 42, "FILSEC1")) << second.err;
  EXPECT_EQ(s.read("PARMS.DAT"), parameters);

  feed.let_go();
  EXPECT_EQ(first.wait_for_exit(), 0) << s.read("stderr.txt");
  EXPECT_TRUE(s.read("OUT.DAT") == input_records(1, 3));
}

// ---- SIGKILL, which no program can tidy up after, ends a large join at
// once: the file being rebuilt keeps what it held, then whole records in
// order, and at most a piece of the next record at its end (the write that
// was under way). Killed at a few different points.

TEST(KilledRun, LeavesAtMostAPieceOfOneRecordAtTheEnd) {
  Scratch s;
  const size_t kRecords = 40000;
  const std::string input = input_records(1, kRecords), before = e2e::pattern(1000, 43);
  s.write("BIG.DAT", input);
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  for (off_t kill_after : {off_t{1}, off_t{1} << 20, off_t{5} << 20, off_t{12} << 20}) {
    s.write("OUT.DAT", before);
    Started join("section-join", {"INFILE1=BIG", "INFILE2=OUT"}, s);
    eventually([&] { return size_of(s.path("OUT.DAT")) >= static_cast<off_t>(before.size()) + kill_after; });
    join.send(SIGKILL);
    const int status = join.wait_for_exit();
    const std::string out = s.read("OUT.DAT");
    ASSERT_GE(out.size(), before.size()) << kill_after;
    EXPECT_TRUE(out.compare(0, before.size(), before) == 0) << kill_after << ": what OUT.DAT held is changed";
    const size_t added = out.size() - before.size();
    EXPECT_TRUE(out.compare(before.size(), added, input, 0, added) == 0)
        << kill_after << ": the " << added << " bytes added are not the input's first records, whole but the last";
    if (status == 0) {
      EXPECT_EQ(added, input.size()) << "the run ended before the signal";
    }
  }
}

// ---- An output that is an input of the same run is refused at its open:
// nothing is emptied or written, whichever name or link leads to it.

struct SameFile {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* output;  // the output's name, shown by the halt
};

void PrintTo(const SameFile& c, std::ostream* out) { *out << c.name; }

class OutputThatIsAnInput : public ::testing::TestWithParam<SameFile> {};

TEST_P(OutputThatIsAnInput, IsRefusedAndTheInputStays) {
  const SameFile& c = GetParam();
  for (const char* answers : {"3", "2", ""}) {
    Scratch s;
    const std::string big = input_records(1, 40), parameters = e2e::combine_parameters(0, 999999999),
                      listing = e2e::listing(25307);
    s.write("BIG.DAT", big);
    s.write("DVPARM.DAT", parameters);
    s.write("DIRIN.DAT", listing);
    ASSERT_EQ(symlink("BIG.DAT", s.path("LINK.DAT").c_str()), 0);
    ASSERT_EQ(link(s.path("BIG.DAT").c_str(), s.path("HARD.DAT").c_str()), 0);
    e2e::Result result = e2e::run(c.program, c.args, s.dir(), answers, {}, 20);
    EXPECT_EQ(result.status, 4) << c.name << " " << answers;
    EXPECT_TRUE(shows_ending_halt(result.err, 42, c.output)) << c.name << ": " << result.err;
    EXPECT_TRUE(s.read("BIG.DAT") == big) << c.name << ": BIG.DAT changed";
    EXPECT_EQ(s.read("DVPARM.DAT"), parameters) << c.name;
    EXPECT_EQ(s.read("DIRIN.DAT"), listing) << c.name;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sharing, OutputThatIsAnInput,
    ::testing::Values(
        SameFile{"split_section_is_input", "section-split", {"INFILE1=BIG", "FILSEC1=BIG"}, "FILSEC1"},
        SameFile{"split_section_is_input_lower_case", "section-split", {"INFILE1=BIG", "FILSEC1=big.dat"}, "FILSEC1"},
        SameFile{"split_section_is_input_through_symlink", "section-split", {"INFILE1=BIG", "FILSEC1=LINK"},
                 "FILSEC1"},
        SameFile{"split_input_is_a_symlink_to_the_section", "section-split", {"INFILE1=LINK", "FILSEC1=BIG"},
                 "FILSEC1"},
        SameFile{"split_later_section_is_hard_link_to_input", "section-split", {"INFILE1=BIG", "FILSEC3=HARD"},
                 "FILSEC3"},
        SameFile{"split_section_is_parameters", "section-split", {"INFILE1=BIG", "FILSEC2=DVPARM"}, "FILSEC2"},
        SameFile{"join_output_is_input", "section-join", {"INFILE1=BIG", "INFILE2=BIG"}, "INFILE2"},
        SameFile{"join_output_is_input_through_symlink", "section-join", {"INFILE1=BIG", "INFILE2=LINK"}, "INFILE2"},
        SameFile{"join_output_is_parameters", "section-join", {"INFILE1=BIG", "INFILE2=DVPARM"}, "INFILE2"},
        SameFile{"scan_output_is_listing", "listing-scan", {"INFILE2=DIRIN"}, "INFILE2"},
        SameFile{"scan_output_is_parameters_hard_link", "listing-scan", {"DVPARM=HARD", "INFILE2=BIG"}, "INFILE2"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- A FIFO whose other end never comes, or stalls: the run waits in an
// open, a read or a write, and SIGINT, SIGTERM or SIGHUP ends it there with
// exit status 4.

struct Blocked {
  const char* name;
  const char* program;
  std::vector<std::string> args;  // PIPE.DAT is the FIFO
  bool stalled_writer;            // a writer that puts three records and stops
};

struct BlockedCase {
  Blocked blocked;
  int signal_number;
};

class BlockedWait : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(BlockedWait, EndsAtASignalWithStatus4) {
  const Blocked& c = GetParam().blocked;
  Scratch s;
  s.write("BIG.DAT", input_records(1, 300));
  s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
  s.write("DIRIN.DAT", e2e::listing(25307));
  std::unique_ptr<HeldFifo> writer;
  if (c.stalled_writer) {
    writer = std::make_unique<HeldFifo>(s, "PIPE.DAT");
    ASSERT_TRUE(writer->ok());
    ASSERT_TRUE(writer->feed(input_records(1, 3)));
  } else {
    ASSERT_EQ(mkfifo(s.path("PIPE.DAT").c_str(), 0644), 0);
  }
  Started program(c.program, c.args, s);
  ASSERT_TRUE(eventually([&] { return program.waiting(); })) << c.name;
  program.send(GetParam().signal_number);
  EXPECT_EQ(program.wait_for_exit(kSignalSeconds), 4) << c.name << ": " << s.read("stderr.txt");
  if (c.stalled_writer) {
    EXPECT_TRUE(s.read("FILSEC1.DAT") == input_records(1, 3)) << c.name;
  }
}

// clang-format off
const Blocked kBlocked[] = {
    {"split_input_without_writer", "section-split", {"INFILE1=PIPE"}, false},
    {"split_parameters_without_writer", "section-split", {"INFILE1=BIG", "DVPARM=PIPE"}, false},
    {"join_input_without_writer", "section-join", {"INFILE1=PIPE", "INFILE2=OUT"}, false},
    {"scan_listing_without_writer", "listing-scan", {"DIRIN=PIPE", "INFILE2=OUT"}, false},
    {"split_section_without_reader", "section-split", {"INFILE1=BIG", "FILSEC1=PIPE"}, false},
    {"join_output_without_reader", "section-join", {"INFILE1=BIG", "INFILE2=PIPE"}, false},
    {"split_input_writer_stalls", "section-split", {"INFILE1=PIPE"}, true},
};
// clang-format on

std::vector<BlockedCase> blocked_cases() {
  std::vector<BlockedCase> cases;
  for (const Blocked& blocked : kBlocked)
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) cases.push_back({blocked, signal_number});
  return cases;
}

void PrintTo(const BlockedCase& c, std::ostream* out) { *out << c.blocked.name << " " << c.signal_number; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signals, BlockedWait, ::testing::ValuesIn(blocked_cases()), [](const auto& info) {
  int number = info.param.signal_number;
  return std::string(info.param.blocked.name) +
         (number == SIGINT ? "_sigint" : number == SIGTERM ? "_sigterm" : "_sighup");
});
// clang-format on

}  // namespace
