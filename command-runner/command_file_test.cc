#include "command-runner/command_file.h"

#include <gtest/gtest.h>

namespace command_runner {
namespace {

std::string lines_of(std::string_view bytes) {
  std::string shown;
  for (const CommandLine& line : split_lines(bytes)) shown += std::to_string(line.number) + ":" + line.text + "|";
  return shown;
}

TEST(CommandFile, LinesEndInCrCrLfOrLfAndStopAtTheEndMark) {
  struct {
    std::string bytes;
    std::string lines;
  } cases[] = {
      {"ECHO OFF\rSYSDV3 INFILE1=BIG.DAT     .\r", "1:ECHO OFF|2:SYSDV3 INFILE1=BIG.DAT     .|"},
      {"A\r\nB\nC", "1:A|2:B|3:C|"},
      {"A\r\rB\n\n\r\nC\r", "1:A|3:B|6:C|"},  // empty lines left out, still counted
      {"A\r\x1A" "B\r", "1:A|"},
      {"\x1A", ""},
      {"", ""},
      {"  ECHO  x  \r", "1:  ECHO  x  |"},
      {"   \rA\r \r\n  ", "2:A|"},  // blanks only: nothing to run, as an empty line
      {" \tB\r", "1: \tB|"},       // a tab is not a blank
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.bytes;
}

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
