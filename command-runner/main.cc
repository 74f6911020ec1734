// run-command-file FILE: runs a command file of the front ends (DIV2,
// DIV3, CMB2) as the DOS command interpreter would, with the suite's own
// procedures.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command-runner/command_file.h"
#include "framework/console/process_signals-posix.h"
#include "framework/main/option_scan.h"
#include "framework/main/standard_descriptors.h"
#include "framework/main/standard_options.h"
#include "procedures/host.h"

namespace {

constexpr char kCommand[] = "run-command-file";

const option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

std::string usage() {
  return std::string(
             "Usage: run-command-file [--] FILE\n"
             "       run-command-file -h|--help | -V|--version\n\n"
             "Runs the command file FILE (DIV2, DIV3 or CMB2 as the front ends write them;\n"
             "a DOS path, .DAT added when it has no extension) line by line: ECHO, REM, CLS\n"
             "and PAUSE, and the procedures SYSDV2, SYSDV3, SYSDV5, DIR3 and SYSCB2, built\n"
             "in. A procedure of the same name in the folder named by ") +
         command_runner::kProceduresVariable + " wins.\n\nSee man 1 run-command-file.\n";
}

// A command line the runner cannot take: what is wrong, and where to look.
int usage_error(const std::string& line) {
  std::fprintf(stderr, "%s\nTry '%s --help' for more information.\n", line.c_str(), kCommand);
  return 1;
}

// The one FILE of the command line, or the exit status to end with at
// once (after --help, --version or a usage error).
std::optional<int> command_file(int argc, char** argv, std::string* file) {
  const fw::OptionScan scan = fw::scan_options(std::vector<std::string>(argv + 1, argv + argc), kOptions);
  std::vector<std::string> operands;
  for (const fw::OptionItem& item : scan.items) {
    if (item.code == 'h') return fw::answer_help(kCommand, usage());
    if (item.code == 'V') return fw::answer_version(kCommand);
    if (item.code == fw::kBadOption) return usage_error(std::string(kCommand) + ": " + item.value);
    operands.push_back(item.value);
  }
  if (operands.size() != 1) return usage_error(std::string("usage: ") + kCommand + " FILE");
  *file = operands.front();
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  if (std::optional<int> status = command_file(argc, argv, &file)) return *status;
  // Before any file is opened, the signals' wake-up pipe among them.
  if (!fw::open_closed_standard_descriptors()) {
    std::perror("run-command-file: /dev/null");
    return 1;
  }
  // Ctrl-C, SIGTERM and SIGHUP are taken as the operator stopping: the
  // procedure at work gives up at its next block or prompt and says what is
  // done, and its work files go; then the runner ends by that signal, so
  // that a shell loop or make that started it stops too.
  fw::process_signals::install();
  int status = 0;
  {
    procedures::OperatorInput input(procedures::kStandardInput);
    procedures::OperatorOutput output;
    procedures::Operator op{input, output};
    std::unique_ptr<procedures::Host> host = procedures::make_process_host();
    command_runner::Runner runner(*host, op);
    status = runner.run_file(file);
  }
  status = fw::close_standard_output(kCommand, status);
  fw::process_signals::end_by_pending_signal();
  return status;
}
