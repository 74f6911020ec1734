// The controlling terminal's settings and size, and writing to a descriptor.
// The settings are the process's once: raw mode is entered at most once at a
// time and given back on every way out (the console's destructor, exit).
#pragma once

#include <string>
#include <string_view>

namespace fw::terminal {

bool is_terminal(int fd);

// Keys one at a time, unechoed, without flow control or the terminal's own
// line editing; Ctrl-C still raises SIGINT and output is processed as usual.
// Registers the restoration with atexit the first time.
void enter_raw_mode(int fd);
// Puts the saved settings back; does nothing when raw mode is not on.
void restore();

struct Size {
  int rows = 0;
  int columns = 0;
  bool known() const { return rows > 0 && columns > 0; }
};
Size window_size(int fd);

// Writes all of text (retrying short writes and EINTR); false on failure.
bool write_all(int fd, std::string_view text);

}  // namespace fw::terminal
