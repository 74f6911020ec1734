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
// A failure on standard output is noted (note_write_failure).
bool write_all(int fd, std::string_view text);

// Keeps the first error of a write to standard output (`fd` 1) for the
// check at the end of the run (standard_output_error); other descriptors
// are not noted. Callable from any thread.
void note_write_failure(int fd, int error);
// The errno of the first failed write to standard output, 0 when none failed.
int standard_output_error();

// Where the operator is asked: standard error, or, when neither standard
// output nor standard error is a terminal and standard input is, the
// controlling terminal (/dev/tty, opened once and kept open), so that a
// prompt is seen although both outputs go to files. Standard error when
// /dev/tty cannot be opened.
int prompt_descriptor();

}  // namespace fw::terminal
