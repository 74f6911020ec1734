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
// A reason line is host text (a path, the system's words) and goes out as
// it stands; the halt rows are the screen's CP437.
std::string prompt_line(std::string_view row, int columns, bool cp437 = true) {
  size_t width = kScreenColumns;
  if (columns > 0) width = std::min<size_t>(width, columns);
  row = row.substr(0, width);
  if (!cp437) return std::string(row.substr(0, row.find_last_not_of(' ') + 1));
  std::string line = plain_line(row);
  line.pop_back();  // its "\n"
  return line;
}

// From the last line of a prompt in place to the start of the line `count`
// lines up, its first.
std::string lines_up(int count) {
  std::string text = "\r";
  if (count > 1) text += "\x1b[" + std::to_string(count - 1) + "A";
  return text;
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

void TerminalConsole::message(std::string_view line) {
  if (!at_line_start_) out("\r\n");
  at_line_start_ = true;
  WatchedConsole::message(line);
}

// Over a screen: the reason line on row 23, the halt rows on 24 and 25; the
// rows under them come back when the prompt goes.
void TerminalConsole::show_prompt(std::string_view reason, std::string_view row24, std::string_view row25) {
  if (!screen_shown_) {
    show_prompt_in_place(reason, row24, row25);
    return;
  }
  if (!prompt_over_screen_) {
    cursor_row_before_prompt_ = wanted_.cursor_row;
    cursor_column_before_prompt_ = wanted_.cursor_column;
    under_prompt_ = wanted_;
  }
  prompt_over_screen_ = true;
  if (!reason.empty()) {
    wanted_.clear_rows(kScreenRows - 2, 1);
    wanted_.put(kScreenRows - 2, 1, reason.substr(0, kScreenColumns));
  }
  wanted_.clear_rows(kScreenRows - 1, 2);
  wanted_.put(kScreenRows - 1, 1, row24.substr(0, kScreenColumns));
  wanted_.put(kScreenRows, 1, row25.substr(0, kScreenColumns));
  size_t end = row25.substr(0, kScreenColumns).find_last_not_of(' ');
  wanted_.cursor_row = kScreenRows;
  wanted_.cursor_column = end == std::string_view::npos ? 1 : std::min<int>(end + 2, kScreenColumns);
  present(/*whole=*/false);
}

// A program without a screen (a batch program) asks in the terminal's
// flow of lines: the reason line and the two rows where the cursor stands.
// Afterwards the answer takes the rows' place, so that the scroll-back keeps
// why the run halted and what the operator decided.
void TerminalConsole::show_prompt_in_place(std::string_view reason, std::string_view row24,
                                           std::string_view row25) {
  const int columns = terminal::window_size(STDOUT_FILENO).columns;
  std::string text;
  if (prompt_in_place_) text += lines_up(2 + reason_lines_);
  else if (!at_line_start_) text += "\r\n";
  // The reason line is written whole: a long one runs on into more lines.
  std::string why = prompt_line(reason, 0, /*cp437=*/false);
  reason_lines_ = why.empty() ? 0 : columns > 0 ? (static_cast<int>(why.size()) + columns - 1) / columns : 1;
  text += "\r\x1b[0m\x1b[J";
  if (!why.empty()) text += why + "\r\n";
  text += prompt_line(row24, columns);
  text += "\r\n" + prompt_line(row25, columns);
  out(text);
  prompt_in_place_ = true;
}

void TerminalConsole::clear_prompt(std::string_view answer) {
  if (prompt_in_place_) {
    const int columns = terminal::window_size(STDOUT_FILENO).columns;
    std::string text = answer.empty() ? lines_up(2 + reason_lines_) : lines_up(2);
    text += "\x1b[J";
    if (!answer.empty()) text += prompt_line(answer, columns, /*cp437=*/false) + "\r\n";
    out(text);
    prompt_in_place_ = false;
    at_line_start_ = true;
    return;
  }
  if (!prompt_over_screen_) return;
  prompt_over_screen_ = false;
  for (int row = kScreenRows - 2; row <= kScreenRows; ++row) wanted_.cells[row - 1] = under_prompt_.cells[row - 1];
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
