// The command line of a program: its file assignments NAME=VALUE, read
// before any file is opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/cycle/run.h"

namespace fw {

// The most words and delimiters a command line may hold.
constexpr size_t kMaxCommandLineTokens = 257;

// One word (upper-cased) or one delimiter ("," "=" "+" "/") of the command line.
struct CommandToken {
  std::string text;
  bool delimiter;
  bool operator==(const CommandToken&) const = default;
};

// Splits the command tail: blanks, tabs, CR and LF separate words; the four
// delimiters stand by themselves; a..z become upper case.
std::vector<CommandToken> split_command_line(std::string_view tail);

// Reads the assignments NAME=VALUE (each optionally followed by a comma)
// into `out`, in the order given. On failure returns false with `message`
// "too long command line" or "syntax error in command line"; `out` is then
// unspecified. An empty command line gives no assignments.
bool bind_command_line(std::string_view tail, Assignments* out, std::string* message);

}  // namespace fw
