// run-command-file FILE: runs a command file of the front ends (DIV2,
// DIV3, CMB2) as the DOS command interpreter would, with the suite's own
// procedures.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "command-runner/command_file.h"
#include "framework/console/process_signals-posix.h"
#include "framework/main/standard_descriptors.h"
#include "framework/main/standard_options.h"
#include "procedures/host.h"

namespace {

std::string usage() {
  return std::string(
             "Usage: run-command-file FILE\n\n"
             "Runs the command file FILE (DIV2, DIV3 or CMB2 as the front ends write them;\n"
             "a DOS path, .DAT added when it has no extension) line by line: ECHO, REM, CLS\n"
             "and PAUSE, and the procedures SYSDV2, SYSDV3, SYSDV5, DIR3 and SYSCB2, built\n"
             "in. A procedure of the same name in the folder named by ") +
         command_runner::kProceduresVariable + " wins.\n\nSee man 1 run-command-file.\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = fw::answer_standard_option(argc, argv, usage)) return *status;
  // Before any file or pipe (the signals' wake-up pipe among them) is opened.
  if (!fw::open_closed_standard_descriptors()) {
    std::perror("run-command-file: /dev/null");
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: run-command-file FILE\n");
    return 1;
  }
  // Ctrl-C, SIGTERM and SIGHUP are taken as the operator stopping: the
  // procedure at work gives up at its next block or prompt and says what is
  // done, and its work files go, instead of the runner ending on the spot.
  fw::process_signals::install();
  procedures::OperatorInput input(STDIN_FILENO);
  procedures::OperatorOutput output;
  procedures::Operator op{input, output};
  std::unique_ptr<procedures::Host> host = procedures::make_process_host();
  command_runner::Runner runner(*host, op);
  return runner.run_file(argv[1]);
}
