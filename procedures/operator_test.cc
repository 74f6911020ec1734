#include "procedures/operator.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace procedures {
namespace {

// One answer read from a pipe: the bytes after it are still in the pipe for
// the program that reads next (a script answers several in turn).
TEST(OperatorInput, AnAnswerTakesNoByteAfterItsLineEnd) {
  struct {
    std::string bytes;
    bool answered;
    std::string answer;
    std::string rest;
  } cases[] = {
      {"Y\rNEXT\r", true, "Y", "NEXT\r"},
      {"Y\nN\n", true, "Y", "N\n"},
      {"Y\r\nN\r", true, "Y", "\nN\r"},  // the LF of CR LF is the next reader's
      {"\x04"
       "after",
       false, "", "after"},  // Ctrl-D ends the input here
      {"S", true, "S", ""},  // the last answer without its line end
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    close(ends[1]);
    OperatorInput input(ends[0]);
    std::string answer;
    EXPECT_EQ(input.read_line(&answer), c.answered) << c.bytes;
    EXPECT_EQ(answer, c.answer) << c.bytes;
    std::string left;
    char buffer[64];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) left.append(buffer, static_cast<size_t>(got));
    EXPECT_EQ(left, c.rest) << c.bytes;
    close(ends[0]);
  }
}

// A job that answers a procedure's prompts itself: the answers and nothing
// after them (an unexpected prompt ends the input instead of waiting), and
// every line kept in memory as a file in line mode would hold it.
TEST(OperatorOutput, KeepsAProceduresLinesInMemoryAndItsInputEndsAfterTheAnswers) {
  OperatorInput input(-1, "Y\r\n\n");
  std::string said, complained;
  OperatorOutput output(&said, &complained);
  output.wrap_at(12, 8);  // complaints at the width of their own stream
  EXPECT_FALSE(output.terminal());
  output.ask("Overwrite it? Type Y or N");
  output.progress("Writing", 1, 2);
  output.say("done");
  output.complain("cannot write A:");
  std::string answer;
  EXPECT_TRUE(input.read_line(&answer));
  EXPECT_EQ(answer, "Y");
  EXPECT_TRUE(input.read_line(&answer));
  EXPECT_EQ(answer, "");
  EXPECT_FALSE(input.read_line(&answer));
  EXPECT_EQ(said, "Overwrite\nit? Type Y\nor N\ndone\n");
  EXPECT_EQ(complained, "cannot\nwrite A:\n");
}

}  // namespace
}  // namespace procedures
