#include "jobs/job_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jobs {
namespace {

TEST(DivideOptions, FileOptionsOrTheForm) {
  struct {
    std::vector<std::string> arguments;
    const char* problem;  // the start of the message; "" accepted
    bool form;
    std::string file;
    int drive_type;
    int only_section;
  } cases[] = {
      {{}, "", true, "", 2, 0},
      {{"DIV2=JOB.BAT"}, "", true, "", 2, 0},
      {{"--verbose"}, "", true, "", 2, 0},
      {{"small.dat"}, "", false, "small.dat", 2, 0},
      {{"/data/My Big File.bin", "--drive-type=4", "--diskette=3"}, "", false, "/data/My Big File.bin", 4, 3},
      {{"--", "--odd=name"}, "", false, "--odd=name", 2, 0},
      {{"./A=B"}, "", false, "./A=B", 2, 0},
      {{"--drive-type=5", "f"}, "INVALID FLOPPY DRIVE TYPE SELECTED", false, "", 2, 0},
      {{"--drive-type=", "f"}, "INVALID FLOPPY DRIVE TYPE SELECTED", false, "", 2, 0},
      {{"--drive-type=1x", "f"}, "INVALID FLOPPY DRIVE TYPE SELECTED", false, "", 2, 0},
      {{"--diskette=0", "f"}, "--diskette is the number", false, "", 2, 0},
      {{"--diskette=7", "f"}, "--diskette is the number", false, "", 2, 0},
      {{"--drive-type=1"}, "FROM FILENAME CANNOT BE BLANK", false, "", 1, 0},
      {{"a", "b"}, "one FILE to divide", false, "", 2, 0},
      {{"--size=3", "f"}, "unknown option --size=3", false, "", 2, 0},
  };
  for (const auto& c : cases) {
    DivideOptions options;
    std::string problem = parse_divide_options(c.arguments, &options);
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << shown << ": " << problem;
    if (!problem.empty() || *c.problem != '\0') continue;
    EXPECT_EQ(options.form, c.form) << shown;
    EXPECT_EQ(options.file, c.file) << shown;
    EXPECT_EQ(options.drive_type, c.drive_type) << shown;
    EXPECT_EQ(options.only_section, c.only_section) << shown;
  }
}

TEST(DivideOptions, RecoveryDiskettes) {
  struct {
    std::vector<std::string> arguments;
    const char* problem;  // the start of the message; "" accepted
    int recovery;
    int only_section;
    int only_recovery;
  } cases[] = {
      {{"f"}, "", 0, 0, 0},
      {{"--recovery=3", "f"}, "", 3, 0, 0},
      {{"--recovery=2", "--diskette=R2", "f"}, "", 2, 0, 2},
      {{"--diskette=r1", "--recovery=1", "f"}, "", 1, 0, 1},
      {{"--recovery=2", "--diskette=R1", "--diskette=4", "f"}, "", 2, 4, 0},  // the last one given counts
      {{"--recovery=2", "--diskette=4", "f"}, "", 2, 4, 0},
      {{"--recovery=0", "f"}, "--recovery is the number of recovery diskettes, 1 to 3", 0, 0, 0},
      {{"--recovery=4", "f"}, "--recovery is the number", 0, 0, 0},
      {{"--recovery=", "f"}, "--recovery is the number", 0, 0, 0},
      {{"--diskette=R0", "--recovery=3", "f"}, "--diskette=Rr names recovery diskette r, R1 to R3", 0, 0, 0},
      {{"--diskette=R", "--recovery=3", "f"}, "--diskette=Rr names", 0, 0, 0},
      {{"--diskette=R1", "f"}, "--diskette=R1 is a recovery diskette: give the --recovery=M", 0, 0, 0},
      {{"--diskette=R3", "--recovery=2", "f"}, "--diskette=R3 is beyond --recovery=2", 0, 0, 0},
  };
  for (const auto& c : cases) {
    DivideOptions options;
    std::string problem = parse_divide_options(c.arguments, &options);
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.arguments.front() << ": " << problem;
    if (!problem.empty() || *c.problem != '\0') continue;
    EXPECT_EQ(options.recovery, c.recovery) << c.arguments.front();
    EXPECT_EQ(options.only_section, c.only_section) << c.arguments.front();
    EXPECT_EQ(options.only_recovery, c.only_recovery) << c.arguments.front();
  }
}

TEST(CombineOptions, RebuildCheckOrTheForm) {
  using Mode = CombineOptions::Mode;
  struct {
    std::vector<std::string> arguments;
    const char* problem;
    Mode mode;
    std::string to;
  } cases[] = {
      {{}, "", Mode::kForm, ""},
      {{"CMB2=JOIN.BAT"}, "", Mode::kForm, ""},
      {{"--rebuild"}, "", Mode::kRebuild, ""},
      {{"--rebuild", "--to=../out/big.dat"}, "", Mode::kRebuild, "../out/big.dat"},
      {{"--check", "--verbose"}, "", Mode::kCheck, ""},
      {{"--rebuild", "--to="}, "TO FILENAME CANNOT BE BLANK", Mode::kRebuild, ""},
      {{"--check", "--to=x"}, "--check joins nothing", Mode::kCheck, ""},
      {{"--rebuild", "--check"}, "--rebuild and --check do not go together", Mode::kRebuild, ""},
      {{"--to=x"}, "--to goes with --rebuild", Mode::kForm, ""},
      {{"--verbose", "CMB2=JOIN.BAT"}, "", Mode::kForm, ""},
      {{"--rebuild", "extra"}, "unexpected argument extra", Mode::kRebuild, ""},
  };
  for (const auto& c : cases) {
    CombineOptions options;
    std::string problem = parse_combine_options(c.arguments, &options);
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << shown << ": " << problem;
    if (!problem.empty() || *c.problem != '\0') continue;
    EXPECT_EQ(options.mode, c.mode) << shown;
    EXPECT_EQ(options.to, c.to) << shown;
  }
}

}  // namespace
}  // namespace jobs
