// The built programs and tools started with standard input, output or
// error closed: each ends as it does with that descriptor on /dev/null,
// instead of taking its own wake-up pipe for the operator and waiting on
// itself. A closed standard error is /dev/null while they run, never a
// file of theirs. With standard output on a full device or a pipe that
// nobody reads, each says so at its end and fails, its file work done.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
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

// One run with standard error closed (or on /dev/null): standard input a
// pipe that gets `answers` once `shown` has come on standard output, the
// program then being past its start-up and at a prompt or halt, with its
// files open.
struct Waited {
  int status = kKilled;
  std::string error_descriptor;  // what descriptor 2 was at the prompt
};
Waited run_to_prompt(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                     const std::vector<std::string>& env, bool closed, const std::string& shown,
                     const std::string& answers) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 2);
    for (int fd : {in[0], in[1], out[0], out[1], null_fd}) close(fd);
    if (closed) close(2);
    e2e::exec_in_child(program, args, dir, env);
  }
  close(in[0]);
  close(out[1]);
  Waited waited;
  std::string output;
  bool answered = false;
  // A program that never shows `shown` or never ends is killed at the
  // deadline and fails the case; no verdict depends on the time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    if (!answered && output.find(shown) != std::string::npos) {
      char target[256] = {};
      const std::string link = "/proc/" + std::to_string(child) + "/fd/2";
      const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
      waited.error_descriptor = length < 0 ? "closed" : std::string(target, static_cast<size_t>(length));
      signal(SIGPIPE, SIG_IGN);
      if (!answers.empty() && write(in[1], answers.data(), answers.size()) < 0) break;
      close(in[1]);
      answered = true;
    }
    pollfd ready{out[0], POLLIN, 0};
    if (std::chrono::steady_clock::now() > deadline) break;
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, static_cast<size_t>(got));
  }
  if (!answered) close(in[1]);
  close(out[0]);
  if (std::chrono::steady_clock::now() > deadline) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  waited.status = e2e::exit_status(status);
  return waited;
}

std::map<std::string, std::string> files_of(const e2e::Scratch& s) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(s.dir()))
    files[entry.path().filename().string()] = s.read(entry.path().filename().string());
  return files;
}

// Standard error closed at the start is /dev/null from then on: no file
// that the program opens takes its number, so that what is written there
// (a halt's reason, a complaint) never lands in a file of the operator's,
// and the files end as they do with descriptor 2 on /dev/null.
TEST(StandardDescriptors, AClosedErrorIsDevNullAndNoFileTakesItsPlace) {
  struct {
    const char* program;
    std::vector<std::string> args;
    const char* shown;  // on standard output once it waits
    const char* answers;
  } cases[] = {
      // The halt for the short last record, its section files open.
      {"section-split", {"INFILE1=BIG.DAT"}, "\r\n", "0\n"},
      {"run-command-file", {"STOP"}, "stopping", "\n"},
      // At the prompt for diskette 1, once standard output has told of its
      // section, the padded copy made in its private folder.
      {"divide-job", {"BIG.DAT"}, "section 1 of 1024 bytes\n", "S\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    e2e::Scratch on_null, closed, drive_a;
    const std::vector<std::string> env = {"DOS_DRIVE_A=" + drive_a.dir()};
    for (const e2e::Scratch* s : {&on_null, &closed}) {
      s->write("BIG.DAT", e2e::pattern(700));
      s->write("DVPARM.DAT", "");
      s->write("STOP.DAT", "ECHO stopping\rPAUSE\r");
    }
    const Waited expected = run_to_prompt(c.program, c.args, on_null.dir(), env, false, c.shown, c.answers);
    const Waited waited = run_to_prompt(c.program, c.args, closed.dir(), env, true, c.shown, c.answers);
    EXPECT_NE(expected.status, kKilled);
    EXPECT_EQ(waited.error_descriptor, "/dev/null");
    EXPECT_EQ(waited.status, expected.status);
    EXPECT_TRUE(files_of(closed) == files_of(on_null)) << "the files differ from a run with descriptor 2 on /dev/null";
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
  return e2e::error_and_end(child, err_pipe[0]);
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
      if (*c.kept) {
        EXPECT_TRUE(s.exists(c.kept)) << c.program << " " << c.kept;
      }
    }
    EXPECT_EQ(s.read("there/BIG.DAT"), s.read("BIG.DAT")) << "the rebuild is whole";
  }
}

}  // namespace
