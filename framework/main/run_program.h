// The entry point of every program of the suite.
#pragma once

namespace fw {

class Program;

// Answers a command line of exactly "--help" or "--version" and returns.
// Otherwise sets up the console (with its keyboard watcher and signal
// handlers) and the file services, binds the command line (argv[1..] joined
// by blanks), then drives the program. Returns the exit status for main().
int run_program(Program& program, int argc, char** argv);

}  // namespace fw
