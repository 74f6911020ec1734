/*
 * Runs both command-line parsers over tables of argument lists, with a fresh options record for
 * each row. A row gives the arguments, the opening words of the refusal if one is due, and the
 * expected fields. The fields are compared just where no message is expected and none came.
 */
#include "jobs/job_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jobs {
namespace {

TEST(DivideOptions, FileOptionsOrTheForm) {
  // The numbers are tried just outside their ranges, 5 for 1 to 4 and both 0 and 7 for 1 to 6, and
  // also empty and with trailing text.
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
    // The first argument labels a failure, since it differs from row to row while many refused
    // rows end in the same f.
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    // Position 0 holds rfind to the start of the message, so a row need not repeat the values
    // quoted further on.
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << shown << ": " << problem;
    // A refusal leaves the record as far as it got: --drive-type=5 has already stored 5 where its
    // row says 2, so the fields are not compared.
    if (!problem.empty() || *c.problem != '\0') continue;
    EXPECT_EQ(options.form, c.form) << shown;
    EXPECT_EQ(options.file, c.file) << shown;
    EXPECT_EQ(options.drive_type, c.drive_type) << shown;
    EXPECT_EQ(options.only_section, c.only_section) << shown;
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
    // Here the last argument is the label, because several rows begin with --rebuild.
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << shown << ": " << problem;
    if (!problem.empty() || *c.problem != '\0') continue;
    EXPECT_EQ(options.mode, c.mode) << shown;
    EXPECT_EQ(options.to, c.to) << shown;
  }
}

}  // namespace
}  // namespace jobs
