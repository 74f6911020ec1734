// The terminal's keypad in application mode (its Enter, digits and signs
// send keys of their own) while a screen shows. Only a program that shows
// screens looks the controls up: the lookup loads the terminal database
// library, which a batch program has no use for, so it lives in a library
// of its own (fw_terminfo) that only those programs link.
#pragma once

#include <string>

namespace fw {

// The controls that switch the keypad to application mode and back; empty
// when the terminal has none.
struct KeypadControls {
  std::string on;
  std::string off;
};

// Finds the controls of the terminal open on terminal_fd.
using KeypadLookup = KeypadControls (*)(int terminal_fd);

// From terminfo, for the terminal named by TERM (in fw_terminfo).
KeypadControls terminfo_keypad_controls(int terminal_fd);

}  // namespace fw
