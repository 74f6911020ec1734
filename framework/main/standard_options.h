// The two command lines that every command of the suite answers before it
// does anything else: exactly "--help" (a short usage) and exactly
// "--version". Every other command line is left to the command's own
// parsing, so "-x" or "--other" stays the program's syntax error.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

class File;

// The command's name as it was started (the last part of argv[0]).
std::string command_name(int argc, char** argv);

// The command tail as DOS hands it over: the arguments separated by blanks.
std::string command_tail(int argc, char** argv);

// When the command line is exactly "--help" or "--version": prints the
// usage (asked of `usage` only then) or the version line to standard output
// (with its copyright and licence lines) and gives the exit status: 0, or 1 when the text could not be written
// ("NAME: write error: REASON" on standard error). Otherwise none, and
// nothing is printed.
std::optional<int> answer_standard_option(int argc, char** argv, const std::function<std::string()>& usage);

// The answers themselves, for a command that parses its own options: the
// usage text, or the version with its copyright and licence lines, on
// standard output; 0, or 1 after "NAME: write error: REASON".
int answer_help(std::string_view command, std::string_view usage);
int answer_version(std::string_view command);

// The usage of a program of the suite: its files from the file table, the
// assignment form, and where its manual page is.
std::string program_usage(std::string_view name, const std::vector<File*>& files);

}  // namespace fw
