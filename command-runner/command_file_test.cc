/*
 * Tests the command file in two layers. The first tables give split_lines and parse_command plain
 * text and compare the pieces. The Runner tests then put a whole file on an in-memory host, run it
 * with scripted input, and look at the exit status, the text shown and the programs started. Most
 * Runner cases sit in one table with a new host for each; the last test instead takes one host
 * through three stages that build on each other.
 */
#include "command-runner/command_file.h"

#include <gtest/gtest.h>

#include "procedures/testing/scripted_operator.h"
#include "procedures/testing/test_host.h"

namespace command_runner {
namespace {

// Joins the lines as number, colon, text and a closing bar, so that blanks at the end of a line
// show up in a comparison.
std::string lines_of(std::string_view bytes) {
  std::string shown;
  for (const CommandLine& line : split_lines(bytes)) shown += std::to_string(line.number) + ":" + line.text + "|";
  return shown;
}

// In the third case the empty lines use up numbers: A is 1, the second CR ends 2, B is 3, the lone
// LF ends 4, CR LF ends 5 and C is 6. The end mark case is written as two literals because the B
// would otherwise be read as another hex digit of the escape.
TEST(CommandFile, LinesEndInCrCrLfOrLfAndStopAtTheEndMark) {
  struct {
    std::string bytes;
    std::string lines;
  } cases[] = {
      {"ECHO OFF\rSYSDV3 INFILE1=BIG.DAT     .\r", "1:ECHO OFF|2:SYSDV3 INFILE1=BIG.DAT     .|"},
      {"A\r\nB\nC", "1:A|2:B|3:C|"},
      {"A\r\rB\n\n\r\nC\r", "1:A|3:B|6:C|"},  // empty lines left out, still counted
      {"A\r\x1A"
       "B\r",
       "1:A|"},
      {"\x1A", ""},
      {"", ""},
      {"  ECHO  x  \r", "1:  ECHO  x  |"},
      {"   \rA\r \r\n  ", "2:A|"},  // blanks only: nothing to run, as an empty line
      {" \tB\r", "1: \tB|"},        // a tab is not a blank
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.bytes;
}

// Only one blank is taken away after the word, so the second of two stays at the front of the
// argument. Shell characters come back as ordinary text.
TEST(CommandFile, TheArgumentIsTheRestAfterOneBlankAsItStands) {
  struct {
    std::string line;
    std::string word;
    std::string argument;
  } cases[] = {
      {"SYSDV3 INFILE1=BIG.DAT     .", "SYSDV3", "INFILE1=BIG.DAT     ."},
      {"SYSDV2  INFILE1=C:\\DATA", "SYSDV2", " INFILE1=C:\\DATA"},
      {"  CLS", "CLS", ""},
      {"DIR3 BIG.DAT", "DIR3", "BIG.DAT"},
      {"X $(rm -rf /); 'a' | b", "X", "$(rm -rf /); 'a' | b"},
  };
  for (const auto& c : cases) {
    Command command = parse_command(c.line);
    EXPECT_EQ(command.word, c.word) << c.line;
    EXPECT_EQ(command.argument, c.argument) << c.line;
  }
}

}  // namespace
}  // namespace command_runner

namespace command_runner {
namespace {

using procedures::FolderEntry;
using procedures::testing::ScriptedOperator;
using procedures::testing::TestHost;

constexpr char kOwn[] = "/procs";

// One command file with the folder it runs against and what is expected of it. An empty started
// list is a check too: no program may have been started.
struct RunnerCase {
  const char* name;
  std::string file;  // DIV2.DAT
  std::vector<FolderEntry> own;
  int status;
  // Looked for as a part of the output. An empty text is found in any output, so such a case rests
  // on its status and its started list.
  std::string says;             // on standard output or standard error
  std::string never_says = "";  // "": nothing to check
  std::vector<std::string> started = {};
  std::string distrusted = "";  // a path the host does not trust
};

// Built by count, because a NUL inside a literal would end the text there when it is turned into a
// string.
const std::string kNul(1, '\0');

// What the runner does with each kind of line, and which procedure a name
// calls: the operator's own executable of that name wins, a file that is
// not one never hides the built-in, of two case variants none is guessed,
// none runs from a folder or a file the host does not trust, and a NUL
// byte cuts neither the word nor the argument.
TEST(Runner, RunsEachLineAndCallsTheProcedureItNames) {
  // clang-format off
  const RunnerCase cases[] = {
      {"echo shows the lines", "REM one\rECHO two\r", {}, 0, "REM one\nECHO two\ntwo\n"},
      {"echo off in lower case", "echo off\rREM hidden\rECHO shown\r", {}, 0, "echo off\nshown\n", "REM hidden"},
      {"echo off, then on", "ECHO OFF\rECHO\rEcho On\rECHO\r", {}, 0, "ECHO is off\nECHO\nECHO is on\n"},
      {"an unknown command", "ECHO OFF\rFORMAT A:\rECHO after\r", {}, 1,
       "run-command-file: unknown command \"FORMAT\" in DIV2.DAT, line 2", "\nafter"},
      {"a failing procedure", "ECHO OFF\rSYSCB2 nonsense\rECHO after\r", {}, 1,
       "run-command-file: SYSCB2 ended with exit status 1 in DIV2.DAT, line 2; the lines after it were not run", "\nafter"},
      {"PAUSE at the end of the input", "ECHO OFF\rPAUSE\rECHO after\r", {}, 4,
       "run-command-file: the input ended at PAUSE in DIV2.DAT, line 2", "\nafter"},
      {"an own procedure wins", "ECHO OFF\rSYSDV3 INFILE1=BIG.DAT     .\r", {{"SYSDV3", true}}, 0, "", "",
       {"/procs/SYSDV3 INFILE1=BIG.DAT     ."}},
      {"an own procedure found without regard to case", "ECHO OFF\rSYSDV3\r", {{"sysdv3", true}}, 0, "", "",
       {"/procs/sysdv3"}},
      {"an own procedure's exit status", "ECHO OFF\rFAIL3\rECHO after\r", {{"FAIL3", true}}, 3,
       "FAIL3 ended with exit status 3 in DIV2.DAT, line 2", "\nafter", {"/procs/FAIL3"}},
      {"a file that is not executable hides nothing", "ECHO OFF\rDIR3 \r", {{"DIR3", false}}, 1,
       "DIR3: the argument \"\" is refused", "", {}},
      {"two case variants, the one spelt so", "ECHO OFF\rSysDv3\r", {{"SYSDV3", true}, {"SysDv3", true}}, 0, "", "",
       {"/procs/SysDv3"}},
      {"two case variants, neither spelt so", "ECHO OFF\rsysdv3\r", {{"SysDv3", true}, {"SYSDV3", true}}, 1,
       "the folder of DOS_PROCEDURES holds more than one procedure named \"sysdv3\": SYSDV3 SysDv3 in DIV2.DAT, line 2",
       "", {}},
      {"a folder not to trust", "ECHO OFF\rSYSDV3 X\r", {{"SYSDV3", true}}, 1,
       "the folder of DOS_PROCEDURES, /procs, is writable by others: none of its procedures is run in DIV2.DAT, line 2",
       "", {}, kOwn},
      {"a file not to trust", "ECHO OFF\rSYSDV3 X\r", {{"SYSDV3", true}}, 1,
       "the procedure SYSDV3 in the folder of DOS_PROCEDURES, /procs, is writable by others: it is not run", "", {},
       "/procs/SYSDV3"},
      {"a NUL in the word", "ECHO OFF\rSYSDV3" + kNul + "X\r", {{"SYSDV3", true}}, 1,
       "unknown command \"SYSDV3<00>X\"", "", {}},
      {"a NUL in the argument", "ECHO OFF\rSYSDV3 A" + kNul + "B\r", {{"SYSDV3", true}}, 1,
       "the argument \"A<00>B\" holds a NUL byte, which no program can be given; SYSDV3 is not run", "", {}},
  };
  // clang-format on
  for (const RunnerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host for each case keeps the list of started programs from running on into the next
    // comparison.
    TestHost host;
    host.memory.files["DIV2.DAT"] = c.file;
    host.own_folder = kOwn;
    host.folders[kOwn] = c.own;
    if (!c.distrusted.empty()) host.distrusted[c.distrusted] = "is writable by others";
    // FAIL3 alone returns a status other than 0, which shows that a program's own status becomes
    // that of the file.
    host.programs = [](const std::string& program, const std::vector<std::string>&) {
      return program == "/procs/FAIL3" ? 3 : 0;
    };
    // With no input at all, PAUSE meets the end of the input at once; the case for it expects 4.
    ScriptedOperator op("");
    Runner runner(host, op.op());
    // The name is given without an extension while the host holds DIV2.DAT, so each case also
    // relies on run_file adding it.
    EXPECT_EQ(runner.run_file("DIV2"), c.status);
    // The two streams are joined, output before errors, so a case need not say which one carries
    // its text, but the order between them is lost.
    const std::string said = op.out() + op.err();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    if (!c.never_says.empty()) {
      EXPECT_EQ(said.find(c.never_says), std::string::npos) << said;
    }
    EXPECT_EQ(host.started, c.started);
  }
}

// What stops the file before its lines run, or between two of them.
TEST(Runner, StopsAtAFileItCannotReadAProcedureThatCannotStartAndAnInterruption) {
  // The stages depend on their order: first there is no command file, then a file whose program
  // cannot start, then a program that starts and interrupts the run.
  TestHost host;
  host.own_folder = kOwn;
  host.folders[kOwn] = {{"MINE", true}};
  {
    ScriptedOperator op("");
    EXPECT_EQ(Runner(host, op.op()).run_file("DIV2"), 1);
    EXPECT_NE(op.err().find("run-command-file: cannot open DIV2.DAT: file not found"), std::string::npos) << op.err();
  }
  // No programs are set on the host yet, so MINE is found in the folder but fails to start.
  host.memory.files["DIV2.DAT"] = "MINE\rECHO after\r";
  {
    ScriptedOperator op("");
    EXPECT_EQ(Runner(host, op.op()).run_file("DIV2"), 4);
    EXPECT_NE(op.err().find("run-command-file: /procs/MINE could not be started: No such file or directory"),
              std::string::npos)
        << op.err();
  }
  host.programs = [&host](const std::string&, const std::vector<std::string>&) {
    host.interrupted_now = true;
    return 0;
  };
  {
    ScriptedOperator op("");
    EXPECT_EQ(Runner(host, op.op()).run_file("DIV2"), 4);
    // The status is 4 here as in the stage before, so only the message tells an interruption from
    // a program that did not start.
    EXPECT_NE(op.err().find("interrupted before line 2 of DIV2.DAT; it and the lines after it were not run"),
              std::string::npos)
        << op.err();
    EXPECT_EQ(op.out().find("after\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace command_runner
