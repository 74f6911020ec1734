#include <unistd.h>

#include <algorithm>

#include "framework/console/frame.h"
#include "framework/console/process_console-posix.h"
#include "framework/console/terminal-posix.h"

namespace fw {

namespace {

const char kTooSmallMessage[] =
    "\x1b[0m\x1b[H\x1b[2J"
    "Please make this window at least 80 columns wide and 25 lines high.\r\n";

void out(std::string_view text) { terminal::write_all(STDOUT_FILENO, text); }

// A prompt row as typed in place: blanks at its end cut, no wider than the
// window, so that it takes exactly one line of the terminal.
std::string prompt_line(std::string_view row, int columns) {
  size_t width = kScreenColumns;
  if (columns > 0) width = std::min<size_t>(width, columns);
  std::string line = plain_line(row.substr(0, width));
  line.pop_back();  // its "\n"
  return line;
}

}  // namespace

TerminalConsole::TerminalConsole() : WatchedConsole(true) {}

TerminalConsole::~TerminalConsole() {
  // Whatever way the run ends, the shell's prompt comes below what it saw.
  if (prompt_in_place_) out("\x1b[0m\r\n");
  else if (drawn_) out("\x1b[0m" + cursor_to(kScreenRows, 1));
  shut_down();
}

void TerminalConsole::bell() { out("\a"); }

void TerminalConsole::print(std::string_view text) {
  WatchedConsole::print(text);
  if (!text.empty()) at_line_start_ = text.back() == '\n';
}

void TerminalConsole::show_screen(const ScreenBuffer& screen) {
  wanted_ = screen;
  screen_shown_ = true;
  prompt_over_screen_ = false;
  present(/*whole=*/true);
}

void TerminalConsole::echo_screen(const ScreenBuffer& screen) {
  wanted_ = screen;
  screen_shown_ = true;
  present(/*whole=*/false);
}

void TerminalConsole::end_screen() {
  if (!screen_shown_) return;
  wanted_.cursor_row = kScreenRows;
  wanted_.cursor_column = 1;
  present(/*whole=*/false);
}

void TerminalConsole::show_prompt(std::string_view row24, std::string_view row25) {
  if (!screen_shown_) {
    show_prompt_in_place(row24, row25);
    return;
  }
  if (!prompt_over_screen_) {
    cursor_row_before_prompt_ = wanted_.cursor_row;
    cursor_column_before_prompt_ = wanted_.cursor_column;
  }
  prompt_over_screen_ = true;
  wanted_.clear_rows(kScreenRows - 1, 2);
  wanted_.put(kScreenRows - 1, 1, row24.substr(0, kScreenColumns));
  wanted_.put(kScreenRows, 1, row25.substr(0, kScreenColumns));
  size_t end = row25.substr(0, kScreenColumns).find_last_not_of(' ');
  wanted_.cursor_row = kScreenRows;
  wanted_.cursor_column = end == std::string_view::npos ? 1 : std::min<int>(end + 2, kScreenColumns);
  present(/*whole=*/false);
}

// A program without a screen (a batch program) asks in the terminal's
// flow of lines: two lines where the cursor stands, taken away afterwards,
// so that everything above stays as it was.
void TerminalConsole::show_prompt_in_place(std::string_view row24, std::string_view row25) {
  const int columns = terminal::window_size(STDOUT_FILENO).columns;
  std::string text;
  if (prompt_in_place_) text += "\r\x1b[K\x1b[A";
  else if (!at_line_start_) text += "\r\n";
  text += "\r\x1b[0m\x1b[K" + prompt_line(row24, columns);
  text += "\r\n\x1b[K" + prompt_line(row25, columns);
  out(text);
  prompt_in_place_ = true;
}

void TerminalConsole::clear_prompt() {
  if (prompt_in_place_) {
    out("\r\x1b[K\x1b[A\r\x1b[K");
    prompt_in_place_ = false;
    at_line_start_ = true;
    return;
  }
  if (!prompt_over_screen_) return;
  prompt_over_screen_ = false;
  wanted_.clear_rows(kScreenRows - 1, 2);
  wanted_.cursor_row = cursor_row_before_prompt_;
  wanted_.cursor_column = cursor_column_before_prompt_;
  present(/*whole=*/false);
}

void TerminalConsole::window_changed() {
  if (!screen_shown_) return;
  // The message is laid out anew for the new width; a drawn screen may have
  // been rewrapped or cut by the terminal.
  too_small_message_shown_ = false;
  present(/*whole=*/true);
}

void TerminalConsole::present(bool whole) {
  const terminal::Size size = terminal::window_size(STDOUT_FILENO);
  if (size.known() && (size.rows < kScreenRows || size.columns < kScreenColumns)) {
    if (!too_small_message_shown_) out(kTooSmallMessage);
    too_small_message_shown_ = true;
    drawn_ = false;
    return;
  }
  too_small_message_shown_ = false;
  if (whole || !drawn_) out(render_frame(wanted_, size.rows > kScreenRows));
  else out(render_changes(on_terminal_, wanted_));
  on_terminal_ = wanted_;
  drawn_ = true;
}

}  // namespace fw
