/*
 * Feeds word lists to the divide-job and combine-job command-line parsers and compares the refusal
 * message or the filled options with what is expected. The first three tests are tables: a loop
 * parses a row into fresh options, takes the message from the returned status, and leaves the row
 * there if it expects a refusal. The last two tests go through both parsers, because -h, -V and
 * the front end's assignments must be treated alike by the two jobs. The tests share no state, so
 * their order does not matter.
 */
#include "jobs/job_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jobs {
namespace {

// What decides between FILE and the form is the shape and place of a word: DIV2=JOB.BAT is an
// assignment, but ./A=B is a FILE, and so is A=B once "--" has ended the options. In {"f",
// "--dr=3", "--disk", "2"}, --dr fits only --drive-type and --disk takes the next word, giving
// file f, type 3 and section 2; --d fits both names and is refused.
TEST(DivideOptions, FileOptionsOrTheForm) {
  struct {
    // The words start after the program's name: the first one may already be FILE, as in
    // {"small.dat"}.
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
      // As getopt_long reads them: a value as the next argument, options
      // after FILE, abbreviations, -- before a FILE that looks like one.
      {{"--drive-type", "1", "f"}, "", false, "f", 1, 0},
      {{"f", "--dr=3", "--disk", "2"}, "", false, "f", 3, 2},
      {{"--", "-x"}, "", false, "-x", 2, 0},
      {{"--verbose", "--", "A=B"}, "", false, "A=B", 2, 0},
      {{"--verb", "DIV2=JOB.BAT"}, "", true, "", 2, 0},
      {{"--d=1", "f"}, "option --d is ambiguous (--drive-type, --diskette)", false, "", 2, 0},
      {{"f", "--diskette"}, "option --diskette needs a value", false, "", 2, 0},
      {{"--verbose=1", "f"}, "option --verbose takes no value", false, "", 2, 0},
      {{"-q", "f"}, "unknown option -q", false, "", 2, 0},
  };
  for (const auto& c : cases) {
    // A new struct for each row, so that a field the words do not set shows its default and not
    // the value of the row before.
    DivideOptions options;
    std::string problem = parse_divide_options(c.arguments, &options).why();
    // front() on an empty vector is undefined, and the first row has no arguments.
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    // rfind with position 0 can match only at the start, so a row needs to give just the opening
    // words of a long message.
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << shown << ": " << problem;
    // A row that expects a message ends here and its remaining columns are not compared, such as
    // the drive type 1 beside the blank FILE name.
    if (!problem.empty() || *c.problem != '\0') continue;
    EXPECT_EQ(options.form, c.form) << shown;
    EXPECT_EQ(options.file, c.file) << shown;
    EXPECT_EQ(options.drive_type, c.drive_type) << shown;
    EXPECT_EQ(options.only_section, c.only_section) << shown;
  }
}

// How --diskette=Rr and --recovery=M fit together can be judged only after all the words are read:
// r1 before --recovery=1 is accepted, while R1 without any --recovery is refused. R0 is no
// recovery diskette at all, whatever M is; R3 is one, but lies beyond --recovery=2.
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
    std::string problem = parse_divide_options(c.arguments, &options).why();
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.arguments.front() << ": " << problem;
    if (!problem.empty() || *c.problem != '\0') continue;
    EXPECT_EQ(options.recovery, c.recovery) << c.arguments.front();
    EXPECT_EQ(options.only_section, c.only_section) << c.arguments.front();
    // A later --diskette replaces the earlier one whole: after R1 and then 4, only_section is 4
    // and only_recovery is back to 0.
    EXPECT_EQ(options.only_recovery, c.only_recovery) << c.arguments.front();
  }
}

// An empty `to` in the options means that no --to was given, so --to= with nothing after it must
// be refused and not taken for the default. After "--" the word --to=x is no longer an option, and
// a rebuild takes no other arguments.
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
      {{"--reb", "--to", "big.dat"}, "", Mode::kRebuild, "big.dat"},
      {{"--rebuild", "--", "--to=x"}, "unexpected argument --to=x", Mode::kRebuild, ""},
      {{"--check", "--"}, "", Mode::kCheck, ""},
      {{"--rebuild", "--to"}, "option --to needs a value", Mode::kRebuild, ""},
  };
  for (const auto& c : cases) {
    CombineOptions options;
    std::string problem = parse_combine_options(c.arguments, &options).why();
    // The last argument names the row in a failure, since many rows begin with the same --rebuild.
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << shown << ": " << problem;
    if (!problem.empty() || *c.problem != '\0') continue;
    EXPECT_EQ(options.mode, c.mode) << shown;
    // The path is expected letter for letter: ../out/big.dat stays relative.
    EXPECT_EQ(options.to, c.to) << shown;
  }
}

// -h and -V end the parsing wherever they stand; what came before them is
// still read, what follows is not.
TEST(JobOptions, HelpAndVersionEndTheParsing) {
  // Both parsers get the same rows, even words meant for the other job: small.dat before --help
  // must not make combine-job refuse, and --bogus after it is not reached.
  struct {
    std::vector<std::string> arguments;
    bool help, version;
  } cases[] = {
      {{"-h"}, true, false},
      {{"small.dat", "--help", "--bogus"}, true, false},
      {{"--vers"}, false, true},
      {{"DIV2=JOB.BAT", "-V"}, false, true},
  };
  for (const auto& c : cases) {
    DivideOptions divide;
    EXPECT_TRUE(parse_divide_options(c.arguments, &divide).ok()) << c.arguments.front();
    EXPECT_EQ(divide.help, c.help) << c.arguments.front();
    EXPECT_EQ(divide.version, c.version) << c.arguments.front();
    CombineOptions combine;
    EXPECT_TRUE(parse_combine_options(c.arguments, &combine).ok()) << c.arguments.front();
    EXPECT_EQ(combine.help, c.help) << c.arguments.front();
    EXPECT_EQ(combine.version, c.version) << c.arguments.front();
  }
  // A value is checked as it is read: 9 is outside 1 to 4, so the parsing fails before it comes to
  // -h.
  DivideOptions divide;
  EXPECT_EQ(parse_divide_options({"--drive-type=9", "-h"}, &divide).why().rfind("INVALID FLOPPY", 0), 0u);
}

// The form's assignments reach the front end as given, in order, without
// the job's own --verbose.
TEST(JobOptions, TheFormKeepsItsAssignments) {
  DivideOptions divide;
  // ASSERT and not EXPECT: after a refusal the options below would mean nothing.
  ASSERT_TRUE(parse_divide_options({"DIV2=JOB.BAT", "--verbose", "DVPARM=P"}, &divide).ok());
  EXPECT_TRUE(divide.form && divide.verbose);
  // The parentheses keep the comma between the two strings from splitting the macro's arguments,
  // which braces alone do not prevent.
  EXPECT_EQ(divide.assignments, (std::vector<std::string>{"DIV2=JOB.BAT", "DVPARM=P"}));
  CombineOptions combine;
  ASSERT_TRUE(parse_combine_options({"--verb", "CMB2=J.BAT"}, &combine).ok());
  EXPECT_EQ(combine.mode, CombineOptions::Mode::kForm);
  EXPECT_EQ(combine.assignments, (std::vector<std::string>{"CMB2=J.BAT"}));
}

}  // namespace
}  // namespace jobs
