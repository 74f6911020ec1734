// What terminfo knows of the terminal, apart from the rest of the terminal
// code: its header defines macros with everyday names (columns, lines).
// The own header first: term.h's macros would rename its members.
#include "framework/console/keypad.h"

#include <curses.h>
#include <term.h>

namespace fw {

KeypadControls terminfo_keypad_controls(int terminal_fd) {
  int error = 0;
  if (setupterm(nullptr, terminal_fd, &error) != OK) return {};
  auto control = [](const char* name) -> std::string {
    const char* text = tigetstr(name);
    return text == nullptr || text == reinterpret_cast<const char*>(-1) ? std::string() : std::string(text);
  };
  KeypadControls keypad{control("smkx"), control("rmkx")};
  del_curterm(set_curterm(nullptr));
  return keypad;
}

}  // namespace fw
