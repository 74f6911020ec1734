// The built programs stopped by SIGINT, SIGTERM or SIGHUP. A batch program
// in the middle of a large run ends with exit status 4 and leaves every
// output file holding whole records only, each equal to its input record,
// all that it had written. A front end waiting at its screen gives the
// terminal back as it found it.
//
// Nothing here depends on timing for its verdict: the input of a batch run
// comes through a FIFO that is fed until the program has ended, so the run
// cannot reach its end before the signal; the signal is sent once the output
// has grown, or once the halt or the screen shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"
#include "tests/support/started.h"
#include "tests/support/tmux.h"

namespace {

using e2e::Scratch;
using e2e::Started;

constexpr size_t kRecord = 512;

// Input record k (from 1) of a fed run: its own repeatable bytes.
std::string input_record(size_t k) { return e2e::pattern(kRecord, static_cast<unsigned>(k)); }

using e2e::eventually;

off_t size_of(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

// Feeds input records, one after another, into a FIFO for as long as the
// reader keeps it open.
class Feeder {
 public:
  explicit Feeder(std::string fifo) : fifo_(std::move(fifo)) {
    signal(SIGPIPE, SIG_IGN);
    thread_ = std::thread([this] { feed(); });
  }
  ~Feeder() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  void feed() {
    // Opening for writing waits for the reader; a reader that never comes
    // (the program ended first) must not keep this thread.
    int fd = -1;
    while (!stop_ && fd < 0) {
      fd = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (fd < 0) return;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    for (size_t k = 1; !stop_; ++k) {
      const std::string record = input_record(k);
      if (write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) break;
    }
    close(fd);
  }

  std::string fifo_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The output files, in order, hold input records 1, 2, 3 ... each whole and
// unchanged. Returns how many.
size_t check_whole_records(const Scratch& s, const std::vector<std::string>& outputs, const std::string& what) {
  size_t k = 0;
  for (const std::string& name : outputs) {
    const std::string bytes = s.read(name);
    EXPECT_EQ(bytes.size() % kRecord, 0u) << what << ": " << name << " holds a part of a record";
    for (size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
      ++k;
      if (bytes.compare(at, kRecord, input_record(k)) != 0) {
        ADD_FAILURE() << what << ": " << name << " record " << at / kRecord + 1 << " is not input record " << k;
        return k;
      }
    }
  }
  return k;
}

struct BatchCase {
  const char* name;
  const char* program;
  int signal_number;
};

class BatchInterrupted : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchInterrupted, KeepsWholeRecordsAndEndsWithStatus4) {
  const BatchCase& c = GetParam();
  Scratch s;
  const std::string fifo = s.path("BIG.DAT");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::vector<std::string> outputs;
  std::vector<std::string> args{"INFILE1=BIG"};
  if (std::string(c.program) == "section-split") {
    s.write("DVPARM.DAT", "");
    for (int n = 1; n <= 6; ++n) outputs.push_back("FILSEC" + std::to_string(n) + ".DAT");
  } else {
    s.write("DVPARM.DAT", e2e::combine_parameters(0, 999999999));
    args.push_back("INFILE2=OUT");
    outputs.push_back("OUT.DAT");
  }
  Feeder feeder(fifo);
  Started program(c.program, args, s);
  ASSERT_TRUE(program.running());
  // Records are written out in blocks: once the first file has grown, the
  // run is well under way.
  off_t seen = 0;
  ASSERT_TRUE(eventually([&] { return (seen = size_of(s.path(outputs[0]))) > 0; })) << c.name;
  program.send(c.signal_number);
  EXPECT_EQ(program.wait_for_exit(), 4) << c.name << ": " << s.read("stderr.txt");
  feeder.stop();
  const size_t kept = check_whole_records(s, outputs, c.name);
  EXPECT_GE(kept * kRecord, static_cast<size_t>(seen)) << c.name << ": records written before the signal were lost";
  EXPECT_EQ(s.read("stdout.txt"), "\r\n") << c.name;
}

void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Signals, BatchInterrupted,
    ::testing::Values(BatchCase{"split_sigint", "section-split", SIGINT},
                      BatchCase{"split_sigterm", "section-split", SIGTERM},
                      BatchCase{"split_sighup", "section-split", SIGHUP},
                      BatchCase{"join_sigint", "section-join", SIGINT},
                      BatchCase{"join_sigterm", "section-join", SIGTERM},
                      BatchCase{"join_sighup", "section-join", SIGHUP}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A halt waits for the operator; a signal ends the wait and the run, and
// the records written before the halt stay.
TEST(BatchInterrupted, WhileWaitingAtAHalt) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    Scratch s;
    std::string input;
    for (size_t k = 1; k <= 3; ++k) input += input_record(k);
    s.write("BIG.DAT", input + "short");
    s.write("DVPARM.DAT", "");
    Started program("section-split", {"INFILE1=BIG"}, s);
    ASSERT_TRUE(eventually([&] { return s.read("stderr.txt").find("HALT EXIT #: 81") != std::string::npos; }));
    program.send(signal_number);
    EXPECT_EQ(program.wait_for_exit(), 4) << signal_number;
    EXPECT_EQ(check_whole_records(s, {"FILSEC1.DAT"}, "halt 81"), 3u) << signal_number;
  }
}

// The critical error prompt waits for the operator as a halt does: on
// write-protected media (a read-only tmpfs, where this process may mount
// one) a signal ends that wait and the run.
TEST(BatchInterrupted, WhileWaitingAtTheCriticalErrorPrompt) {
  Scratch s;
  s.make_dir("RO");
  const std::string ro = s.path("RO");
  if (mount("tmpfs", ro.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) GTEST_SKIP() << "cannot mount here";
  struct Unmount {
    std::string dir;
    ~Unmount() { umount2(dir.c_str(), MNT_DETACH); }
  } unmount{ro};
  s.write("BIG.DAT", input_record(1) + input_record(2));
  s.write("DVPARM.DAT", "");
  Started program("section-split", {"INFILE1=BIG", "FILSEC2=RO\\SEC2"}, s);
  ASSERT_TRUE(eventually([&] { return s.read("stderr.txt").find("Critical error") != std::string::npos; }));
  program.send(SIGTERM);
  EXPECT_EQ(program.wait_for_exit(), 4);
  EXPECT_EQ(s.read("FILSEC1.DAT"), "") << "created before FILSEC2";
}

// ---- A front end in a terminal.

// divide-prompt started in a tmux window of 80 by 25, the terminal settings
// written down before it starts and after it has ended.
class FrontEndInTmux : public e2e::TmuxSession {
 public:
  explicit FrontEndInTmux(const Scratch& dir)
      : e2e::TmuxSession("interrupt",
                         "cd " + e2e::shell_quote(dir.dir()) + " && export PATH=" + e2e::shell_quote(e2e::bin_dir()) +
                             ":$PATH && stty -a > before.txt && sh -c 'echo $$ > pid.txt; exec divide-prompt'; "
                             "echo \"status $?\" > status.txt; stty -a > after.txt; sleep 600"),
        dir_(dir) {}

  pid_t pid() const {
    std::string text = dir_.read("pid.txt");
    return text.empty() || text == "<missing>" ? -1 : std::stoi(text);
  }
  // The exit status once the shell has written it down, and the settings after.
  bool ended() const {
    std::string status = dir_.read("status.txt"), after = dir_.read("after.txt");
    return status.size() > 7 && status.back() == '\n' && after != "<missing>" && !after.empty() && after.back() == '\n';
  }
  int status() const { return std::stoi(dir_.read("status.txt").substr(7)); }

 private:
  const Scratch& dir_;
};

class FrontEndInterrupted : public ::testing::TestWithParam<int> {};

TEST_P(FrontEndInterrupted, GivesTheTerminalBackAsItFoundIt) {
  if (!e2e::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  Scratch s;
  FrontEndInTmux front(s);
  ASSERT_TRUE(eventually([&] { return front.screen().find("DIVIDE A FILE") != std::string::npos; })) << front.screen();
  ASSERT_GT(front.pid(), 0);
  kill(front.pid(), GetParam());
  ASSERT_TRUE(eventually([&] { return front.ended(); })) << front.screen();
  EXPECT_EQ(front.status(), 4);
  const std::string before = s.read("before.txt"), after = s.read("after.txt");
  EXPECT_EQ(after, before);
  std::istringstream words(after);
  std::set<std::string> settings{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
  for (const char* setting : {"icanon", "echo", "isig", "icrnl", "opost"})
    EXPECT_EQ(settings.count(setting), 1u) << setting << " in " << after;
  EXPECT_EQ(s.read("DVPARM.DAT"), "");
}

std::string signal_name(const ::testing::TestParamInfo<int>& info) {
  return info.param == SIGINT ? "sigint" : info.param == SIGTERM ? "sigterm" : "sighup";
}

INSTANTIATE_TEST_SUITE_P(Signals, FrontEndInterrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP), signal_name);

// ---- The suite's own tools in a shell loop.

struct LoopCase {
  const char* name;
  const char* command;  // run twice by a bash loop in the scratch directory
  const char* prompt;   // where Ctrl-C comes
};
// A case prints as its name, not as the bytes of its pointers.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class ToolInALoop : public ::testing::TestWithParam<LoopCase> {};

// Ctrl-C at a prompt of divide-job, combine-job or run-command-file stops
// the loop around it: the tool cleans up, then dies of SIGINT, and bash,
// seeing its child die of the signal, stops as well (an exit status would
// be taken as the child's own answer, and the loop went on). The outer
// shell keeps a trap of its own, to write down how bash ended.
TEST_P(ToolInALoop, CtrlCStopsTheLoopAndLeavesNoWorkFiles) {
  if (!e2e::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  const LoopCase& c = GetParam();
  Scratch s;
  s.write("BIG.DAT", std::string(5000, 'b'));
  s.write("PAUSE.BAT", "PAUSE\r\n");
  s.make_dir("A");
  s.make_dir("tmp");
  e2e::TmuxSession loop("interrupt-loop",
                        "trap 'echo trapped' INT; cd " + e2e::shell_quote(s.dir()) +
                            " && export PATH=" + e2e::shell_quote(e2e::bin_dir()) +
                            ":$PATH DOS_DRIVE_A=A TMPDIR=$PWD/tmp && bash -c 'for i in 1 2; do echo \"run $i\"; " +
                            c.command + "; done'; echo \"status $?\" > status.txt; sleep 600");
  ASSERT_TRUE(loop.wait_for(c.prompt)) << loop.screen();
  loop.key("C-c");
  ASSERT_TRUE(eventually([&] { return s.read("status.txt").find('\n') != std::string::npos; })) << loop.screen();
  EXPECT_EQ(s.read("status.txt"), "status " + std::to_string(128 + SIGINT) + "\n") << loop.screen();
  EXPECT_EQ(loop.history().find("run 2"), std::string::npos) << loop.history();
  EXPECT_EQ(e2e::output_of("ls -A " + e2e::shell_quote(s.path("tmp"))), "") << "the private folder is gone";
  EXPECT_TRUE(s.exists("BIG.DAT"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolInALoop,
    ::testing::Values(LoopCase{"divide_job", "divide-job BIG.DAT", "Insert diskette 1 of 1 in drive A:"},
                      LoopCase{"combine_job", "combine-job --rebuild", "Insert diskette 1 in drive A:"},
                      LoopCase{"run_command_file", "run-command-file PAUSE.BAT", "Press Enter to continue"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
