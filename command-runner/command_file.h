// Command files: DOS command lines run in order, each either a built-in
// command (ECHO, REM, CLS, PAUSE) or the call of a procedure by name with
// the rest of the line as its argument. Nothing is ever handed to a shell:
// a procedure is a built-in one, or an executable in the operator's own
// folder (DOS_PROCEDURES), started with the argument text as its one
// argument.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "procedures/host.h"
#include "procedures/operator.h"

namespace command_runner {

// The environment variable that names the folder of the operator's own
// procedures, which win over the built-in ones of the same name.
using procedures::kProceduresVariable;

struct CommandLine {
  int number;        // 1-based, counting every line of the file
  std::string text;  // without its line end
};

// The lines of a command file: ended by CR, CR LF or LF; a 1A byte ends the
// file; empty lines are left out.
std::vector<CommandLine> split_lines(std::string_view bytes);

// The first word of a line (after leading blanks) and the rest of the line
// after the one blank that ends the word, exactly as it stands.
struct Command {
  std::string word;
  std::string argument;
};
Command parse_command(std::string_view line);

class Runner {
 public:
  // The operator's folder of procedures is the host's (own_procedures()).
  Runner(procedures::Host& host, procedures::Operator& op);

  // Runs the file (a DOS path; ".DAT" added when it has no extension) and
  // returns the exit status: 0, 1 for a file that cannot be read or an
  // unknown command, else the status of the procedure that stopped it.
  int run_file(const std::string& dos_path);

 private:
  // Nothing when the line ran and the file goes on, else the status to end with.
  std::optional<int> run_line(const CommandLine& line, const std::string& file);
  int call_own_procedure(const std::string& path, const Command& command);
  // The executable of that name (blind to case) in the operator's folder
  // in *path, "" for none. Fails when two names match only without regard
  // to case and neither is the word as written, and when the folder or the
  // file is not to be trusted (trusted_folder.h).
  procedures::Status own_procedure(const std::string& word, std::string* path) const;

  procedures::Host& host_;
  procedures::Operator& op_;
  bool echo_ = true;
};

}  // namespace command_runner
