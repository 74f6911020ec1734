// run-command-file FILE: runs a command file of the front ends (DIV2,
// DIV3, CMB2) as the DOS command interpreter would, with the suite's own
// procedures.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "command-runner/command_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: run-command-file FILE\n");
    return 1;
  }
  procedures::OperatorInput input(STDIN_FILENO);
  procedures::OperatorOutput output;
  procedures::Operator op{input, output};
  const char* own = std::getenv(command_runner::kProceduresVariable);
  command_runner::Runner runner(op, own ? own : "");
  return runner.run_file(argv[1]);
}
