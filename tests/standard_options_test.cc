// "--help" and "--version", alone on the command line, answered by every
// built program and command before anything else; for the programs, any
// other command line that starts with "-" stays the syntax error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/main/version.h"
#include "tests/support/scratch.h"

namespace {

const char* const kPrograms[] = {"divide-prompt", "combine-prompt", "section-split", "section-join",
                                 "listing-scan"};
const char* const kCommands[] = {"run-command-file", "divide-job", "combine-job"};

std::string test_name(const testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

class StandardOptions : public testing::TestWithParam<const char*> {};
class CommandOptions : public testing::TestWithParam<const char*> {};

TEST_P(CommandOptions, VersionAndHelpAloneAreAnsweredAndRunNothing) {
  const std::string command = GetParam();
  e2e::Scratch dir;
  e2e::Result version = e2e::run(command, {"--version"}, dir.dir(), "", {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, command + " (" + fw::kSuiteName + ") " + fw::kSuiteVersion + "\n");
  e2e::Result help = e2e::run(command, {"--help"}, dir.dir(), "", {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: " + command + " ", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("man 1 " + command), std::string::npos) << help.out;
  EXPECT_EQ(version.err + help.err, "");
  EXPECT_FALSE(dir.exists("DVPARM.DAT"));
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandOptions, testing::ValuesIn(kCommands), test_name);

TEST_P(StandardOptions, VersionAloneIsAnswered) {
  const std::string program = GetParam();
  e2e::Scratch dir;
  e2e::Result result = e2e::run(program, {"--version"}, dir.dir(), "", {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, program + " (" + fw::kSuiteName + ") " + fw::kSuiteVersion + "\n");
  EXPECT_EQ(result.err, "");
}

TEST_P(StandardOptions, HelpAloneNamesTheFilesAndTheManualAndTouchesNothing) {
  const std::string program = GetParam();
  e2e::Scratch dir;
  e2e::Result result = e2e::run(program, {"--help"}, dir.dir(), "", {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.rfind("Usage: " + program + " [NAME=VALUE]...\n", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("  DVPARM    "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("NAME=VALUE binds the file NAME"), std::string::npos);
  EXPECT_NE(result.out.find("man 1 " + program), std::string::npos);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(dir.exists("DVPARM.DAT"));
}

TEST_P(StandardOptions, EveryOtherDashFormIsTheSyntaxError) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"-x"}, {"--other"}, {"-h"}, {"--HELP"}, {"--help", "--version"}, {"--version", "INFILE1=A"},
      {"DVPARM=X", "--help"}};
  for (const std::vector<std::string>& args : command_lines) {
    e2e::Scratch dir;
    e2e::Result result = e2e::run(GetParam(), args, dir.dir(), "", {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(result.status, 4) << args[0];
    EXPECT_EQ(result.out, "\r\n? syntax error in command line") << args[0];
    EXPECT_FALSE(dir.exists("DVPARM.DAT")) << args[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, StandardOptions, testing::ValuesIn(kPrograms), test_name);

}  // namespace
