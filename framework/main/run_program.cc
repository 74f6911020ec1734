#include "framework/main/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "framework/console/console.h"
#include "framework/cycle/driver.h"
#include "framework/cycle/file.h"
#include "framework/cycle/program.h"
#include "framework/files/command_line.h"
#include "framework/files/file_system.h"
#include "framework/main/installation.h"
#include "framework/main/standard_descriptors.h"
#include "framework/main/standard_options.h"
#include "framework/screen/display_file.h"

namespace fw {

namespace {

constexpr int kFailureStatus = 4;

bool shows_screens(Program& program) {
  for (const File* file : program.files())
    if (dynamic_cast<const DisplayFile*>(file)) return true;
  return false;
}

int bind_and_drive(Program& program, Console& console, const std::string& tail) {
  Platform platform;
  std::string message;
  if (!bind_command_line(tail, &platform.assignments, &message)) {
    console.print("\r\n? " + message);
    return kFailureStatus;
  }
  std::unique_ptr<FileSystem> file_system = make_process_file_system();
  platform.console = &console;
  platform.file_system = file_system.get();
  if (const char* path = std::getenv("PATH")) platform.search_path = path;
  // Only a screen needs the program's own folder, found through /proc.
  if (shows_screens(program)) platform.format_directory = shipped_data_directory();
  return drive(program, platform);
}

}  // namespace

int run_program(Program& program, int argc, char** argv, KeypadLookup keypad) {
  // Before the console, so that nothing else is written or watched.
  if (std::optional<int> status =
          answer_standard_option(argc, argv, [&] { return program_usage(command_name(argc, argv), program.files()); }))
    return *status;
  // Before any file or pipe is opened; after the answer to --help, which
  // opens none and reports a closed output as the write error it is.
  if (!open_closed_standard_descriptors()) {
    std::perror("/dev/null");
    return kFailureStatus;
  }
  const std::string tail = command_tail(argc, argv);
  bool failed = false;
  std::string failure;
  int status = kFailureStatus;
  {
    // The console goes first, so that the attention key and the signals are
    // watched from the start; it restores the terminal when it goes.
    std::unique_ptr<Console> console = make_process_console(keypad);
    try {
      status = bind_and_drive(program, *console, tail);
    } catch (const std::exception& error) {
      // A fault of the program itself: leave the terminal usable and say so.
      failed = true;
      failure = error.what();
    }
  }
  if (failed) std::fprintf(stderr, "internal error: %s\n", failure.c_str());
  // The start-up empty line and the command-line messages are the only
  // output: one that did not get there makes a run that ended well fail.
  return close_standard_output(command_name(argc, argv), status);
}

}  // namespace fw
