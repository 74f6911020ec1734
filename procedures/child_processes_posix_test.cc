#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "procedures/child_processes.h"

namespace procedures {
namespace {

// A job's input handed on to a step: what the step takes is gone, what it
// leaves is carried to the next, and a step that reads to the end takes
// the end of its keys. The input has ended before the step, so that only
// the bytes carried are handed.
TEST(PosixChildProcesses, HandsAStepTheInputAndKeepsWhatItLeaves) {
  struct {
    const char* program;
    std::string carried_after;
    bool keys_ran_out;
  } cases[] = {
      {"/bin/true", "ab", false},  // reads nothing
      {"/bin/cat", "", true},      // reads all, the end of keys last
  };
  auto children = make_posix_child_processes();
  for (const auto& c : cases) {
    HandedInput input{"ab", true};
    ChildEnd end;
    ASSERT_TRUE(children->run_handing_on(c.program, {}, &input, &end).ok()) << c.program;
    EXPECT_EQ(end.status, 0) << c.program;
    EXPECT_EQ(input.carried, c.carried_after) << c.program;
    EXPECT_EQ(end.keys_ran_out, c.keys_ran_out) << c.program;
    EXPECT_TRUE(input.ended) << c.program;
  }
}

// A program that cannot start fails with the host's error and is said as
// the job says it; an empty path is a suite whose folder is not known.
TEST(PosixChildProcesses, SaysWhyAProgramDidNotStart) {
  auto children = make_posix_child_processes();
  HandedInput input{"", true};
  ChildEnd end;
  fw::FsStatus missing = children->run_handing_on("/nonexistent/step", {}, &input, &end);
  EXPECT_EQ(missing.host_error, ENOENT);
  EXPECT_EQ(not_started("/nonexistent/step", missing),
            "/nonexistent/step could not be started: No such file or directory");
  int status = 0;
  fw::FsStatus unknown = children->run("", {}, ChildStreams::kInherited, {}, false, &status);
  EXPECT_EQ(unknown.host_error, ENOENT);
  EXPECT_EQ(not_started("", unknown).rfind("the folder of the suite's own programs is not known", 0), 0u);
}

}  // namespace
}  // namespace procedures
