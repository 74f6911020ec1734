// "--help" and "--version", alone on the command line, answered by every
// built program before anything else (for them any other command line that
// starts with "-" stays the syntax error); the suite's own commands take
// them as getopt_long options.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "framework/main/version.h"
#include "tests/support/scratch.h"

namespace {

// The programs and the commands are kept apart because they read the same words differently: "-h"
// gets the help from a command but is a syntax error with status 4 for a program. Each list feeds
// a parameterized suite of its own, and the write-error test joins the two, so a name added here
// is picked up by the tests that loop over its list.
const char* const kPrograms[] = {"divide-prompt", "combine-prompt", "section-split", "section-join", "listing-scan"};
const char* const kCommands[] = {"run-command-file", "divide-job", "combine-job"};

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so "divide-job"
// becomes "divide_job". Two names that differ only in "-" against "_" would collide.
std::string test_name(const testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

// Runs `command option` with standard output on `output` ("" for a closed
// descriptor) and gives the exit status and standard error.
e2e::Result run_with_output(const std::string& command, const std::string& option, const std::string& output) {
  e2e::Scratch dir;
  int err_pipe[2];
  if (pipe(err_pipe) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    // open gives the lowest free descriptor, so with 1 just closed and 0 still open the file lands
    // on 1 without a dup2. For an empty `output` descriptor 1 simply stays closed.
    close(1);
    // Status 126 marks a set-up that went wrong; the caller expects 1, so such a run cannot pass
    // for a reported write error.
    if (!output.empty() && open(output.c_str(), O_WRONLY) != 1) _exit(126);
    dup2(err_pipe[1], 2);
    close(err_pipe[0]);
    close(err_pipe[1]);
    // LC_ALL=C keeps the system's error text in the English wording that the caller compares.
    e2e::exec_in_child(command, {option}, dir.dir(), {"PATH=/usr/bin:/bin", "LC_ALL=C"});
  }
  // The parent gives up its writing end, as a reader of the pipe meets end of file only once every
  // copy of that end is closed.
  close(err_pipe[1]);
  return e2e::error_and_end(child, err_pipe[0]);
}

class StandardOptions : public testing::TestWithParam<const char*> {};
class CommandOptions : public testing::TestWithParam<const char*> {};

std::string version_text(const std::string& command) {
  return command + " (" + fw::kSuiteName + ") " + fw::kSuiteVersion + "\n" + fw::kCopyright + "\n" + fw::kLicence +
         "\n";
}

// The suite's own commands parse their options as getopt_long does: the
// short forms, abbreviations, and --help or --version among other words.
TEST_P(CommandOptions, VersionAndHelpAreAnsweredAndRunNothing) {
  const std::string command = GetParam();
  // combine-job rejects a plain word as an unexpected argument, so its accompanying word has to be
  // an option; the other two commands take a file name.
  const std::string job_word = command == "combine-job" ? "--rebuild" : "FILE";
  // "--vers" is as short as the abbreviation can be for divide-job, which also has --verbose:
  // "--ver" would fit both.
  const std::vector<std::vector<std::string>> versions = {{"--version"}, {"-V"}, {"--vers"}, {job_word, "-V"}};
  const std::vector<std::vector<std::string>> helps = {{"--help"}, {"-h"}, {"--he"}, {job_word, "--help"}};
  for (const auto& args : versions) {
    e2e::Scratch dir;
    e2e::Result version = e2e::run(command, args, dir.dir(), "", {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(version.status, 0) << args.back();
    EXPECT_EQ(version.out, version_text(command)) << args.back();
    EXPECT_EQ(version.err, "") << args.back();
  }
  for (const auto& args : helps) {
    e2e::Scratch dir;
    e2e::Result help = e2e::run(command, args, dir.dir(), "", {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(help.status, 0) << args.back();
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: " + command + " ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("man 1 " + command), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "") << args.back();
    EXPECT_FALSE(dir.exists("DVPARM.DAT"));
  }
}

// A usage error is one line, then one pointer to --help, and status 1.
TEST(CommandUsageError, SaysWhatAndPointsToHelp) {
  const struct {
    const char* command;
    std::vector<std::string> args;
    // The whole first line without its line feed. It includes the command's name where there is
    // one, since the "usage:" lines do not start with it.
    const char* line;
  } cases[] = {
      {"divide-job", {"--bogus", "f"}, "divide-job: unknown option --bogus"},
      {"divide-job", {"--d=1", "f"}, "divide-job: option --d is ambiguous (--drive-type, --diskette)"},
      {"divide-job", {"f", "--drive-type"}, "divide-job: option --drive-type needs a value"},
      {"divide-job", {"--verbose=yes", "f"}, "divide-job: option --verbose takes no value"},
      {"divide-job", {"-x", "f"}, "divide-job: unknown option -x"},
      {"combine-job", {"--rebuild", "extra"}, "combine-job: unexpected argument extra"},
      {"combine-job", {"--rebuild", "--check"}, "combine-job: --rebuild and --check do not go together"},
      {"run-command-file", {}, "usage: run-command-file FILE"},
      {"run-command-file", {"A.BAT", "B.BAT"}, "usage: run-command-file FILE"},
      {"run-command-file", {"--echo", "A.BAT"}, "run-command-file: unknown option --echo"},
  };
  for (const auto& c : cases) {
    e2e::Scratch dir;
    e2e::Result result = e2e::run(c.command, c.args, dir.dir(), "", {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(result.status, 1) << c.line;
    EXPECT_EQ(result.err, std::string(c.line) + "\nTry '" + c.command + " --help' for more information.\n");
    EXPECT_EQ(result.out, "") << c.line;
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandOptions, testing::ValuesIn(kCommands), test_name);

// An answer that did not reach standard output is not an answer: the
// command says why and fails, as the system's own tools do.
TEST(StandardOptionsWriteError, IsReportedWithStatus1) {
  struct Case {
    const char* output;
    const char* reason;
  };
  // /dev/full opens normally and refuses the write with ENOSPC, while a closed descriptor gives
  // EBADF, so a failure is met both on a good descriptor and on none.
  const Case cases[] = {{"/dev/full", "No space left on device"}, {"", "Bad file descriptor"}};
  std::vector<std::string> commands(std::begin(kPrograms), std::end(kPrograms));
  commands.insert(commands.end(), std::begin(kCommands), std::end(kCommands));
  for (const Case& c : cases) {
    for (const std::string& command : commands) {
      for (const char* option : {"--help", "--version"}) {
        e2e::Result result = run_with_output(command, option, c.output);
        EXPECT_EQ(result.status, 1) << command << " " << option << " > " << c.output;
        // Comparing the whole of standard error also rules out a second message after the write
        // error.
        EXPECT_EQ(result.err, command + ": write error: " + c.reason + "\n") << command << " " << option;
      }
    }
  }
}

TEST_P(StandardOptions, VersionAloneIsAnswered) {
  const std::string program = GetParam();
  e2e::Scratch dir;
  e2e::Result result = e2e::run(program, {"--version"}, dir.dir(), "", {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, version_text(program));
  EXPECT_EQ(result.err, "");
}

TEST_P(StandardOptions, HelpAloneNamesTheFilesAndTheManualAndTouchesNothing) {
  const std::string program = GetParam();
  e2e::Scratch dir;
  e2e::Result result = e2e::run(program, {"--help"}, dir.dir(), "", {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind("Usage: " + program + " [NAME=VALUE]...\n", 0), 0u) << result.out;
  // The blanks belong to the match: DVPARM has to stand as an indented, padded entry, and a
  // mention within a sentence would not do.
  EXPECT_NE(result.out.find("  DVPARM    "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("NAME=VALUE binds the file NAME"), std::string::npos);
  EXPECT_NE(result.out.find("man 1 " + program), std::string::npos);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(dir.exists("DVPARM.DAT"));
}

// The list holds near misses: a short form, another letter case, and valid options that are not
// alone, whether a second option or a binding comes before or after them.
TEST_P(StandardOptions, EveryOtherDashFormIsTheSyntaxError) {
  // clang-format off
  const std::vector<std::vector<std::string>> command_lines = {
      {"-x"}, {"--other"}, {"-h"}, {"--HELP"}, {"--help", "--version"}, {"--version", "INFILE1=A"},
      {"DVPARM=X", "--help"}};
  // clang-format on
  for (const std::vector<std::string>& args : command_lines) {
    e2e::Scratch dir;
    e2e::Result result = e2e::run(GetParam(), args, dir.dir(), "", {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(result.status, 4) << args[0];
    // The message is expected on standard output, led by CR LF and with no line end after it.
    EXPECT_EQ(result.out, "\r\n? syntax error in command line") << args[0];
    EXPECT_FALSE(dir.exists("DVPARM.DAT")) << args[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, StandardOptions, testing::ValuesIn(kPrograms), test_name);

}  // namespace
