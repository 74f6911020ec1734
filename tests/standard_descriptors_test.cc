// The built programs and tools started with standard input, output or
// error closed: each ends as it does with that descriptor on /dev/null,
// instead of taking its own wake-up pipe for the operator and waiting on
// itself. With standard output on a full device or a pipe that nobody
// reads, each says so at its end and fails, its file work done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch.h"

namespace {

constexpr int kKilled = 128 + SIGKILL;

// Runs the program in `dir` with descriptor `fd` closed (or on /dev/null)
// and the other two of the three on /dev/null; killed when it has not
// ended after a while, as a program that hangs never does.
int status_with(const std::string& program, const std::vector<std::string>& args, const std::string& dir, int fd,
                bool closed) {
  pid_t child = fork();
  if (child == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    for (int standard = 0; standard <= 2; ++standard) dup2(null_fd, standard);
    close(null_fd);
    if (closed) close(fd);
    e2e::exec_in_child(program, args, dir, {});
  }
  int status = 0;
  for (int tries = 0; tries < 400; ++tries) {
    if (waitpid(child, &status, WNOHANG) == child) return e2e::exit_status(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return kKilled;
}

TEST(StandardDescriptors, AClosedOneActsAsDevNull) {
  e2e::Scratch s;
  s.write("BIG.DAT", e2e::pattern(700));  // a short last record: the halt asks the operator
  s.write("DVPARM.DAT", "");
  s.write("STOP.DAT", "ECHO stopping\rPAUSE\r");
  struct {
    const char* program;
    std::vector<std::string> args;
  } cases[] = {
      {"section-split", {"INFILE1=BIG.DAT"}},
      {"run-command-file", {"STOP"}},
      {"divide-job", {}},
  };
  for (const auto& c : cases) {
    for (int fd = 0; fd <= 2; ++fd) {
      const int on_null = status_with(c.program, c.args, s.dir(), fd, false);
      const int closed = status_with(c.program, c.args, s.dir(), fd, true);
      EXPECT_NE(on_null, kKilled) << c.program << " with descriptor " << fd << " on /dev/null";
      EXPECT_EQ(closed, on_null) << c.program << " with descriptor " << fd << " closed";
    }
  }
}

enum class Output { kFull, kBrokenPipe };

// Runs the program in `dir` with standard input from the file `input`,
// standard output on /dev/full or a pipe whose reading end is closed, and
// gives its exit status and standard error.
e2e::Result run_with_failing_output(const std::string& program, const std::vector<std::string>& args,
                                    const std::string& dir, const std::string& input, Output output,
                                    const std::vector<std::string>& env) {
  int err_pipe[2], out_pipe[2];
  if (pipe(err_pipe) != 0 || pipe(out_pipe) != 0) return {};
  close(out_pipe[0]);  // nobody reads: a write gets EPIPE (SIGPIPE is ignored by the tools)
  pid_t child = fork();
  if (child == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int out = output == Output::kFull ? open("/dev/full", O_WRONLY) : out_pipe[1];
    dup2(in, 0);
    dup2(out, 1);
    dup2(err_pipe[1], 2);
    close(err_pipe[0]);
    e2e::exec_in_child(program, args, dir, env);
  }
  close(err_pipe[1]);
  close(out_pipe[1]);
  e2e::Result result;
  char buffer[512];
  for (ssize_t count; (count = read(err_pipe[0], buffer, sizeof buffer)) > 0;) result.err.append(buffer, count);
  close(err_pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = e2e::exit_status(status);
  return result;
}

// Every program and tool checks its standard output at its end: a run that
// went well fails with status 1 and "PROGRAM: write error: REASON", one that
// fails already keeps its status; what it did to files stays done.
TEST(StandardOutput, AWriteErrorIsSaidAndFailsTheRunButKeepsItsWork) {
  e2e::Scratch s;
  s.make_dir("A");
  s.make_dir("there");
  s.write("BIG.DAT", e2e::pattern(3 * 512));
  s.write("ODD.DAT", e2e::pattern(700));
  s.write("DVPARM.DAT", "BIG.DAT     C:\\                      1           1\r");
  s.write("ECHO.BAT", "ECHO hello\r");
  s.write("ENTER.TXT", "\n");
  s.write("LEAVE.TXT", "99\r");
  const std::vector<std::string> env = {"DOS_DRIVE_A=" + s.path("A")};
  struct {
    const char* program;
    std::vector<std::string> args;
    const char* dir;
    const char* input;
    int status;
    const char* kept;  // a file the run made, "" for none
  } cases[] = {
      {"divide-job", {"BIG.DAT"}, "", "ENTER.TXT", 1, "A/FILSEC1.DAT"},
      {"combine-job", {"--rebuild"}, "there", "ENTER.TXT", 1, "there/BIG.DAT"},
      {"run-command-file", {"ECHO.BAT"}, "", "ENTER.TXT", 1, ""},
      {"section-split", {"INFILE1=BIG.DAT"}, "", "ENTER.TXT", 1, "FILSEC1.DAT"},
      {"divide-prompt", {}, "", "LEAVE.TXT", 1, "DIV2.DAT"},
      // Failing already (a short last record: its halt, input ended): the halt's own status.
      {"section-split", {"INFILE1=ODD.DAT"}, "", "ENTER.TXT", 4, "FILSEC1.DAT"},
  };
  for (Output output : {Output::kFull, Output::kBrokenPipe}) {
    const std::string reason = output == Output::kFull ? "No space left on device" : "Broken pipe";
    for (const auto& c : cases) {
      const std::string dir = *c.dir ? s.path(c.dir) : s.dir();
      e2e::Result result = run_with_failing_output(c.program, c.args, dir, s.path(c.input), output, env);
      EXPECT_EQ(result.status, c.status) << c.program << ": " << result.err;
      EXPECT_NE(result.err.find(std::string(c.program) + ": write error: " + reason + "\n"), std::string::npos)
          << c.program << ": " << result.err;
      if (*c.kept) EXPECT_TRUE(s.exists(c.kept)) << c.program << " " << c.kept;
    }
    EXPECT_EQ(s.read("there/BIG.DAT"), s.read("BIG.DAT")) << "the rebuild is whole";
  }
}

}  // namespace
