// The entry point of every program of the suite.
#pragma once

#include "framework/console/keypad.h"

namespace fw {

class Program;

// Answers a command line of exactly "--help" or "--version" and returns.
// Otherwise sets up the console (with its keyboard watcher and signal
// handlers) and the file services, binds the command line (argv[1..] joined
// by blanks), then drives the program. Returns the exit status for main().
// A program that shows screens passes terminfo_keypad_controls (and links
// fw_terminfo), so that its keypad works while a screen shows.
int run_program(Program& program, int argc, char** argv, KeypadLookup keypad = nullptr);

}  // namespace fw
