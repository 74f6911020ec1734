/*
 * Checks the command line from the tail to the assignments, and the splitting step by itself. A
 * table gives tails that must bind, with their pairs in order, and tails that must be refused,
 * with the message. The last test sits on either side of the token limit to show which of the two
 * messages wins.
 */
#include "framework/files/command_line.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

// The message alone tells failure from success: "" has no assignments either, yet it must bind.
struct Case {
  const char* tail;
  std::vector<std::pair<std::string, std::string>> assignments;  // empty with message: failure
  const char* message = nullptr;
};

// clang-format off
const Case kCases[] = {
    {"", {}},
    {"   \t\r\n ", {}},
    {"INFILE1=A:\\DATA\\BIG.DAT", {{"INFILE1", "A:\\DATA\\BIG.DAT"}}},
    {"INFILE1=x.dat INFILE2=y.dat", {{"INFILE1", "X.DAT"}, {"INFILE2", "Y.DAT"}}},
    {"INFILE1=BIG.DAT,INFILE1=OTHER.DAT", {{"INFILE1", "BIG.DAT"}, {"INFILE1", "OTHER.DAT"}}},
    {"a = b , c=d,", {{"A", "B"}, {"C", "D"}}},
    {"\tINFILE1\r=\nBIG", {{"INFILE1", "BIG"}}},
    {"UNKNOWN=1", {{"UNKNOWN", "1"}}},
    {"n=\xe4x", {{"N", "\xe4X"}}},  // only a..z change case
    {"INFILE1=", {}, "syntax error in command line"},
    {"BIG", {}, "syntax error in command line"},
    {"=BIG", {}, "syntax error in command line"},
    {",INFILE1=BIG", {}, "syntax error in command line"},
    {"A=B,,C=D", {}, "syntax error in command line"},
    {"A=B=C", {}, "syntax error in command line"},
    {"A=B+MEMBER", {}, "syntax error in command line"},
    {"/OPTION", {}, "syntax error in command line"},
    {"A=B/C", {}, "syntax error in command line"},
    {"A==B", {}, "syntax error in command line"},
};
// clang-format on

TEST(CommandLineTest, ReadsAssignmentsOrNamesTheFault) {
  for (const Case& c : kCases) {
    Assignments assignments;
    std::string message;
    bool ok = bind_command_line(c.tail, &assignments, &message);
    if (c.message) {
      EXPECT_FALSE(ok) << c.tail;
      EXPECT_EQ(message, c.message) << c.tail;
      // The assignments are not looked at after a failure, since their contents are unspecified
      // then.
      continue;
    }
    ASSERT_TRUE(ok) << c.tail << ": " << message;
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(assignments.size(), c.assignments.size()) << c.tail;
    for (size_t i = 0; i < assignments.size(); ++i) {
      EXPECT_EQ(assignments[i].name, c.assignments[i].first) << c.tail;
      EXPECT_EQ(assignments[i].value, c.assignments[i].second) << c.tail;
    }
  }
}

TEST(CommandLineTest, DelimitersStandAloneAndWordsAreUpperCased) {
  // There are no blanks here, so the delimiters alone have to end the words.
  std::vector<CommandToken> tokens = split_command_line("ab=c,d+e/f");
  std::vector<CommandToken> expected = {{"AB", false}, {"=", true},  {"C", false}, {",", true}, {"D", false},
                                        {"+", true},   {"E", false}, {"/", true},  {"F", false}};
  // Compares the delimiter flag of each token as well as its text.
  EXPECT_EQ(tokens, expected);
}

// 257 words and delimiters pass; one more is too long, even when the
// surplus would also be a syntax error.
TEST(CommandLineTest, LimitIs257WordsAndDelimiters) {
  std::string tail;
  for (int i = 0; i < 64; ++i) tail += "A=B, ";  // 4 tokens each: 256
  std::string message;
  Assignments assignments;
  // 256 tokens and "X" make 257, which passes the limit; the line fails only because "X" has no
  // "=" after it.
  EXPECT_FALSE(bind_command_line(tail + "X", &assignments, &message));
  EXPECT_EQ(message, "syntax error in command line");  // 257 tokens: parsed
  // With 258 tokens the length is reported, although "X Y" is a syntax error as well.
  EXPECT_FALSE(bind_command_line(tail + "X Y", &assignments, &message));
  EXPECT_EQ(message, "too long command line");
  // Cutting off the last comma and blank leaves 64 * 4 - 1 = 255 tokens, and all 64 assignments
  // bind.
  EXPECT_TRUE(bind_command_line(tail.substr(0, tail.size() - 2), &assignments, &message));
  EXPECT_EQ(assignments.size(), 64u);
}

}  // namespace
}  // namespace fw
