// The built programs and tools started with standard input, output or
// error closed: each ends as it does with that descriptor on /dev/null,
// instead of taking its own wake-up pipe for the operator and waiting on
// itself.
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

}  // namespace
