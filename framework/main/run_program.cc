#include "framework/main/run_program.h"

#include <cstdlib>
#include <string>

#include "framework/console/console.h"
#include "framework/cycle/driver.h"
#include "framework/files/command_line.h"
#include "framework/files/file_system.h"

namespace fw {

int run_program(Program& program, int argc, char** argv) {
  std::unique_ptr<Console> console = make_process_console();

  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  Platform platform;
  std::string message;
  if (!bind_command_line(tail, &platform.assignments, &message)) {
    console->print("\r\n? " + message);
    return 4;
  }

  std::unique_ptr<FileSystem> file_system = make_process_file_system();
  platform.console = console.get();
  platform.file_system = file_system.get();
  if (const char* path = std::getenv("PATH")) platform.search_path = path;
  return drive(program, platform);
}

}  // namespace fw
