// The tools start the suite's programs from their own folder only. Without
// /proc, where that folder is read, they refuse; a program planted in the
// current folder never runs.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace {

// Runs the program in `dir` in a mount namespace of its own without /proc;
// its standard error lands in `dir`/err.txt. -1 where that cannot be set up.
int status_without_proc(const std::string& program, const std::vector<std::string>& args, const e2e::Scratch& s) {
  pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        umount2("/proc", MNT_DETACH) != 0)
      _exit(200);
    if (!freopen(s.path("err.txt").c_str(), "w", stderr) || !freopen("/dev/null", "r", stdin)) _exit(201);
    e2e::exec_in_child(program, args, s.dir(), {"DOS_DRIVE_A=" + s.path("A")});
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) >= 200 ? -1 : e2e::exit_status(status);
}

TEST(ProgramFolder, WithoutProcNoProgramIsTakenFromTheCurrentFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "a mount namespace without /proc needs root";
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer's runtime reads /proc at start-up: its programs cannot start without it";
#endif
  struct {
    const char* tool;
    std::vector<std::string> args;
    int status;
    const char* said;
  } cases[] = {
      {"divide-job", {}, 4, "the folder of the suite's own programs is not known"},
      {"combine-job", {}, 4, "the folder of the suite's own programs is not known"},
      {"run-command-file", {"DIV2"}, 4, "section-split could not be started"},  // by SYSDV3
  };
  for (const auto& c : cases) {
    e2e::Scratch s;
    s.make_dir("A");
    s.write("BIG.DAT", e2e::pattern(3000));
    s.write("DIV2.DAT", "ECHO OFF\rSYSDV3 INFILE1=BIG.DAT     .\r");
    for (const char* planted : {"divide-prompt", "combine-prompt", "run-command-file", "section-split"}) {
      s.write(planted, "#!/bin/sh\ntouch " + s.path("RAN") + "\n");
      chmod(s.path(planted).c_str(), 0755);
    }
    const int status = status_without_proc(c.tool, c.args, s);
    if (status == -1) GTEST_SKIP() << "/proc cannot be taken away here";
    EXPECT_EQ(status, c.status) << c.tool;
    EXPECT_FALSE(s.exists("RAN")) << c.tool << " ran a program of the current folder";
    EXPECT_NE(s.read("err.txt").find(c.said), std::string::npos) << c.tool << ": " << s.read("err.txt");
  }
}

}  // namespace
