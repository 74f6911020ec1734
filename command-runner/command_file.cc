/*
 * Reads a command file whole, cuts it into numbered lines and runs them in order until one of them
 * yields an exit status. Each line is parsed, tried against the words the runner handles itself,
 * then against the operator's folder, and last against the built-in procedures. An empty optional
 * from run_line means go on; a number ends the file and becomes its exit status. The echo switch
 * is the one state carried from line to line, and it also outlasts a run_file call on the same
 * Runner.
 */
#include "command-runner/command_file.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "framework/console/visible_text.h"
#include "framework/files/dos_path.h"
#include "framework/files/record_reader.h"
#include "procedures/files.h"
#include "procedures/procedures.h"

namespace command_runner {

namespace {

constexpr char kProgram[] = "run-command-file";

// The lengths are compared first because a string_view need not end in NUL, and so that "ECHOX"
// does not pass for ECHO.
bool is(std::string_view word, const char* name) {
  return word.size() == std::strlen(name) && strncasecmp(word.data(), name, word.size()) == 0;
}

// Empty, or blanks only: a line with nothing to run.
bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

std::vector<CommandLine> split_lines(std::string_view bytes) {
  std::vector<CommandLine> lines;
  int number = 1;
  std::string text;
  bool after_cr = false;
  for (char c : bytes) {
    if (c == fw::kDosEndOfFile) break;
    if (c == '\n' && after_cr) {
      after_cr = false;
      continue;
    }
    after_cr = c == '\r';
    if (c == '\r' || c == '\n') {
      if (!is_blank(text)) lines.push_back({number, text});
      text.clear();
      ++number;
      continue;
    }
    text += c;
  }
  // Keeps a last line that has no line end or is cut off by the end mark.
  if (!is_blank(text)) lines.push_back({number, text});
  return lines;
}

Command parse_command(std::string_view line) {
  size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  // Only one blank is dropped, so "ECHO  HI" with two blanks gives the argument " HI".
  size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return {std::string(line), ""};
  return {std::string(line.substr(0, blank)), std::string(line.substr(blank + 1))};
}

// Both are kept as references and must outlive the runner.
Runner::Runner(procedures::Host& host, procedures::Operator& op) : host_(host), op_(op) {}

procedures::Status Runner::own_procedure(const std::string& word, std::string* path) const {
  // Cleared first, so that an early return with success and an empty path reads as "no such
  // procedure" and the caller goes on to the built-in ones.
  path->clear();
  const std::string& folder = host_.own_procedures();
  // No file name holds a NUL byte: such a word names no procedure (and a
  // comparison up to the NUL would find one).
  if (folder.empty() || word.find('\0') != std::string::npos) return {};
  std::vector<procedures::FolderEntry> entries;
  // A folder that cannot be listed counts as holding no procedures.
  if (!host_.list_folder(folder, &entries).ok()) return {};
  const std::string named = "the folder of DOS_PROCEDURES, " + folder + ",";
  // Tested before any name is matched, so a folder that fails here ends the file even at a word
  // only a built-in procedure answers to.
  if (procedures::Status trusted = host_.check_trusted(folder); !trusted.ok())
    return procedures::Status::failure(named + " " + trusted.why() + ": none of its procedures is run");
  std::vector<std::string> names;
  for (const procedures::FolderEntry& entry : entries)
    if (entry.executable && strcasecmp(entry.name.c_str(), word.c_str()) == 0) names.push_back(entry.name);
  // The name as written wins; otherwise only a single match may stand for
  // it, as with the files: which of two case variants runs is never guessed.
  std::string chosen;
  for (const std::string& name : names)
    if (name == word) chosen = name;
  // With "SYSCB2" and "syscb2" both present, the word "SYSCB2" was settled by the loop above,
  // while "Syscb2" is left without a choice and fails below.
  if (chosen.empty() && names.size() == 1) chosen = names.front();
  if (chosen.empty() && names.size() > 1) {
    // Sorted so that the message does not depend on the order of the folder listing.
    std::sort(names.begin(), names.end());
    std::string problem =
        "the folder of DOS_PROCEDURES holds more than one procedure named \"" + fw::visible_text(word) + "\":";
    for (const std::string& name : names) problem += " " + fw::visible_text(name);
    return procedures::Status::failure(problem);
  }
  if (chosen.empty()) return {};
  const std::string found = folder + "/" + chosen;
  if (procedures::Status trusted = host_.check_trusted(found); !trusted.ok())
    return procedures::Status::failure("the procedure " + fw::visible_text(chosen) + " in " + named + " " +
                                       trusted.why() + ": it is not run");
  *path = found;
  return {};
}

int Runner::call_own_procedure(const std::string& path, const Command& command) {
  std::vector<std::string> arguments;
  // An empty argument is left out rather than passed as an empty string; "A B" goes over as one
  // argument.
  if (!command.argument.empty()) arguments.push_back(command.argument);
  int status = 0;
  if (fw::FsStatus started =
          host_.children().run(path, arguments, procedures::ChildStreams::kInherited, {}, false, &status);
      !started.ok()) {
    op_.output.complain(std::string(kProgram) + ": " + path + " could not be started: " + started.text());
    return procedures::kStopped;
  }
  return status;
}

std::optional<int> Runner::run_line(const CommandLine& line, const std::string& file) {
  const Command command = parse_command(line.text);
  const std::string where = " in " + file + ", line " + std::to_string(line.number);
  // Uses the switch as earlier lines left it, so an ECHO OFF line is itself still shown when echo
  // was on.
  if (echo_) op_.output.say(line.text);

  // These words are tested before any lookup, so an executable named ECHO in the operator's folder
  // is not reached. ON and OFF must be the whole argument: "ECHO OFF X" shows "OFF X".
  if (is(command.word, "ECHO")) {
    if (is(command.argument, "OFF"))
      echo_ = false;
    else if (is(command.argument, "ON"))
      echo_ = true;
    else if (command.argument.empty())
      op_.output.say(echo_ ? "ECHO is on" : "ECHO is off");
    else
      op_.output.say(command.argument);
    return std::nullopt;
  }
  if (is(command.word, "REM")) return std::nullopt;
  if (is(command.word, "CLS")) {
    op_.output.clear_screen();
    return std::nullopt;
  }
  if (is(command.word, "PAUSE")) {
    op_.output.ask("Press Enter to continue . . .");
    std::string ignored;
    if (procedures::read_answer(op_, &ignored)) return std::nullopt;
    op_.output.complain(std::string(kProgram) +
                        (op_.input.interrupted() ? ": interrupted at PAUSE" : ": the input ended at PAUSE") + where);
    return procedures::kStopped;
  }

  int status;
  std::string path;
  // A failed lookup ends the file instead of falling back to the built-in procedure of that name.
  if (procedures::Status found = own_procedure(command.word, &path); !found.ok()) {
    op_.output.complain(std::string(kProgram) + ": " + found.why() + where);
    return 1;
  }
  if (!path.empty() && command.argument.find('\0') != std::string::npos) {
    // A program's argument ends at its first NUL: it would run on less than the line says.
    op_.output.complain(std::string(kProgram) + ": the argument \"" + fw::visible_text(command.argument) +
                        "\" holds a NUL byte, which no program can be given; " + fw::visible_text(command.word) +
                        " is not run" + where);
    return 1;
  }
  if (!path.empty()) {
    status = call_own_procedure(path, command);
  } else if (procedures::Procedure built_in = procedures::find_built_in(command.word)) {
    status = built_in(host_, op_, command.argument);
  } else {
    op_.output.complain(std::string(kProgram) + ": unknown command \"" + fw::visible_text(command.word) + "\"" + where);
    return 1;
  }
  if (status == 0) return std::nullopt;
  op_.output.complain(std::string(kProgram) + ": " + fw::visible_text(command.word) + " ended with exit status " +
                      std::to_string(status) + where + "; the lines after it were not run");
  return status;
}

int Runner::run_file(const std::string& dos_path) {
  const std::string file = fw::file_path(dos_path);
  procedures::DosFiles files(host_);
  std::string bytes;
  // The whole file is in memory before its first line runs, so a procedure that rewrites it does
  // not change the lines still to come.
  if (procedures::Status read = files.read_text(file, &bytes); !read.ok()) {
    op_.output.complain(std::string(kProgram) + ": " + read.why());
    return 1;
  }
  for (const CommandLine& line : split_lines(bytes)) {
    // Ctrl-C between two lines: the lines after it are not run.
    if (host_.interrupted()) {
      op_.output.complain(std::string(kProgram) + ": interrupted before line " + std::to_string(line.number) + " of " +
                          file + "; it and the lines after it were not run");
      return procedures::kStopped;
    }
    if (std::optional<int> status = run_line(line, file)) return *status;
  }
  // Also reached when the file holds no line to run.
  return 0;
}

}  // namespace command_runner
