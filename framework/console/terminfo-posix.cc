// What terminfo knows of the terminal, apart from the rest of the terminal
// code: its header defines macros with everyday names (columns, lines).
// The own header first: term.h's macros would rename its members.
#include "framework/console/terminal-posix.h"

#include <curses.h>
#include <term.h>

namespace fw::terminal {

KeypadControls keypad_controls(int fd) {
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return {};
  auto control = [](const char* name) -> std::string {
    const char* text = tigetstr(name);
    return text == nullptr || text == reinterpret_cast<const char*>(-1) ? std::string() : std::string(text);
  };
  KeypadControls keypad{control("smkx"), control("rmkx")};
  del_curterm(set_curterm(nullptr));
  return keypad;
}

}  // namespace fw::terminal
