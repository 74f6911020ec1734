// Any command file is split into lines that hold neither a line end nor the
// end mark and are not blank, numbered in order; each line splits into a
// word without blanks and the rest after one blank, which give the line
// back; and the runner runs the whole file (built-in commands, procedures
// on an empty in-memory host, unknown words) to an exit status of 0, 1 or 4,
// with nothing it shows that holds a control byte of the file raw.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command-runner/command_file.h"
#include "procedures/testing/scripted_operator.h"
#include "procedures/testing/test_host.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

void check_lines(std::string_view bytes) {
  int last = 0;
  for (const command_runner::CommandLine& line : command_runner::split_lines(bytes)) {
    require(line.number > last);
    last = line.number;
    require(line.text.find_first_of("\r\n\x1A") == std::string::npos);
    require(line.text.find_first_not_of(' ') != std::string::npos);
    const command_runner::Command command = command_runner::parse_command(line.text);
    require(!command.word.empty() && command.word.find(' ') == std::string::npos);
    const size_t start = line.text.find_first_not_of(' ');
    const std::string rest = line.text.substr(start + command.word.size());
    require(rest.empty() ? command.argument.empty() : rest == " " + command.argument);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  check_lines(bytes);

  procedures::testing::TestHost host;
  host.memory.files["RUN.BAT"] = bytes;
  host.programs = [](const std::string&, const std::vector<std::string>&) { return 0; };
  procedures::testing::ScriptedOperator op("\n\n");
  command_runner::Runner runner(host, op.op());
  const int status = runner.run_file("RUN.BAT");
  require(status == 0 || status == 1 || status == 4);
  // What the runner complains of names the file's words with their
  // control bytes made visible (ECHO shows a line as it stands).
  for (char c : op.err()) require(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F));
  return 0;
}
