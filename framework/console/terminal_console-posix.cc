#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "framework/console/frame.h"
#include "framework/console/process_console-posix.h"
#include "framework/console/terminal-posix.h"

namespace fw {

namespace {

// The window of many terminals has 24 lines (tmux's pane at 25 too, under
// its status line): a screen that leaves row 25 empty is shown on it whole.
constexpr int kShortWindowRows = kScreenRows - 1;
// A reason line longer than a row runs on into the rows below it, up to here.
constexpr int kMaxReasonRows = 3;

std::string too_small_message(int rows) {
  return "\x1b[0m\x1b[H\x1b[2JPlease make this window at least " + std::to_string(kScreenColumns) +
         " columns wide and " + std::to_string(rows) + " lines high.\r\n";
}

// A halt row as typed in place: blanks at its end cut, no wider than the
// window, so that it takes exactly one line of the terminal.
std::string prompt_row(std::string_view row, int columns) {
  size_t width = kScreenColumns;
  if (columns > 0) width = std::min<size_t>(width, columns);
  std::string line = plain_line(row.substr(0, width));
  line.pop_back();  // its "\n"
  return line;
}

// A reason or answer line is host text (a path, the system's words): it goes
// out as it stands, whole, blanks at its end cut.
std::string host_line(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// From the last line of a prompt in place to the start of the line `count`
// lines up, its first.
std::string lines_up(int count) {
  std::string text = "\r";
  if (count > 1) text += "\x1b[" + std::to_string(count - 1) + "A";
  return text;
}

bool row_is_empty(const ScreenBuffer& screen, int row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    const Cell& cell = screen.at(row, column);
    if ((cell.ch != ' ' && cell.ch != 0) || (cell.attr & ~kAttrNonDisplay) != 0) return false;
  }
  return true;
}

}  // namespace

TerminalConsole::TerminalConsole(int terminal_fd, KeypadControls keypad)
    : WatchedConsole(terminal_fd),
      terminal_fd_(terminal_fd),
      keypad_(std::move(keypad)),
      print_on_terminal_(terminal::is_terminal(STDOUT_FILENO)) {}

TerminalConsole::~TerminalConsole() {
  // Whatever way the run ends, the shell's prompt comes below what it saw.
  if (prompt_in_place_)
    out("\x1b[0m\r\n");
  else if (drawn_)
    out("\x1b[0m" + cursor_to(shown_rows_, 1));
  keypad_to_application_mode(false);
  shut_down();
  close(terminal_fd_);
}

void TerminalConsole::out(std::string_view text) const { terminal::write_all(terminal_fd_, text); }

// Only while a screen shows: the keypad's Enter is then field exit, not
// the Enter that sends the screen, and the shell after the program gets the
// keypad as it had it.
void TerminalConsole::keypad_to_application_mode(bool on) {
  if (keypad_on_ == on) return;
  keypad_on_ = on;
  out(on ? keypad_.on : keypad_.off);
}

void TerminalConsole::bell() { out("\a"); }

void TerminalConsole::print(std::string_view text) {
  WatchedConsole::print(text);
  if (print_on_terminal_ && !text.empty()) at_line_start_ = text.back() == '\n';
}

void TerminalConsole::message(std::string_view line) {
  if (!at_line_start_) out("\r\n");
  at_line_start_ = true;
  WatchedConsole::message(line);
}

void TerminalConsole::show_screen(const ScreenBuffer& screen) {
  keypad_to_application_mode(true);
  frame_ = screen;
  screen_shown_ = true;
  prompt_over_screen_ = false;
  present(/*whole=*/true);
}

void TerminalConsole::echo_screen(const ScreenBuffer& screen) {
  frame_ = screen;
  screen_shown_ = true;
  present(/*whole=*/false);
}

void TerminalConsole::end_screen() {
  if (!screen_shown_) return;
  frame_.cursor_row = kScreenRows;
  frame_.cursor_column = 1;
  present(/*whole=*/false);
  keypad_to_application_mode(false);
}

// Over a screen the prompt takes the window's last two rows of the screen
// and the reason line the row above; the screen itself stays as it is, so
// that those rows come back when the prompt goes.
void TerminalConsole::show_prompt(std::string_view reason, std::string_view row24, std::string_view row25) {
  if (!screen_shown_) {
    show_prompt_in_place(reason, row24, row25);
    return;
  }
  prompt_over_screen_ = true;
  prompt_reason_ = host_line(reason.substr(0, kMaxReasonRows * kScreenColumns));
  prompt_row24_ = std::string(row24.substr(0, kScreenColumns));
  prompt_row25_ = std::string(row25.substr(0, kScreenColumns));
  present(/*whole=*/false);
}

// A program without a screen (a batch program) asks in the terminal's
// flow of lines: the reason line and the two rows where the cursor stands.
// Afterwards the answer takes the rows' place, so that the scroll-back keeps
// why the run halted and what the operator decided.
void TerminalConsole::show_prompt_in_place(std::string_view reason, std::string_view row24, std::string_view row25) {
  const int columns = terminal::window_size(terminal_fd_).columns;
  std::string text;
  if (prompt_in_place_)
    text += lines_up(2 + reason_lines_);
  else if (!at_line_start_)
    text += "\r\n";
  // The reason line is written whole: a long one runs on into more lines.
  const std::string why = host_line(reason);
  reason_lines_ = why.empty() ? 0 : columns > 0 ? (static_cast<int>(why.size()) + columns - 1) / columns : 1;
  text += "\r\x1b[0m\x1b[J";
  if (!why.empty()) text += why + "\r\n";
  text += prompt_row(row24, columns);
  text += "\r\n" + prompt_row(row25, columns);
  out(text);
  prompt_in_place_ = true;
}

void TerminalConsole::clear_prompt(std::string_view answer) {
  if (prompt_in_place_) {
    std::string text = answer.empty() ? lines_up(2 + reason_lines_) : lines_up(2);
    text += "\x1b[J";
    if (!answer.empty()) text += host_line(answer) + "\r\n";
    out(text);
    prompt_in_place_ = false;
    at_line_start_ = true;
    return;
  }
  if (!prompt_over_screen_) return;
  prompt_over_screen_ = false;
  present(/*whole=*/false);
}

// While the window is too small for the screen, nothing typed can be seen
// where it goes: such keys only ring the bell. `eokbd` still ends the input
// (attention, the end of input and Ctrl-C are not keys here at all).
bool TerminalConsole::takes_key(const Key& key) {
  if (!too_small_message_shown_ || key.code == KeyCode::kEndOfKeyboard) return true;
  bell();
  return false;
}

void TerminalConsole::window_changed() {
  if (!screen_shown_) return;
  // The message is laid out anew for the new width; a drawn screen may have
  // been rewrapped or cut by the terminal.
  too_small_message_shown_ = false;
  present(/*whole=*/true);
}

int TerminalConsole::rows_needed() const { return row_is_empty(frame_, kScreenRows) ? kShortWindowRows : kScreenRows; }

// The frame as the window shows it: with the prompt, when there is one, on
// the last two of its `rows` and the reason line above them (a long one
// runs on from a row further up).
ScreenBuffer TerminalConsole::composed(int rows) const {
  ScreenBuffer screen = frame_;
  if (!prompt_over_screen_) return screen;
  if (!prompt_reason_.empty()) {
    const int reason_rows = (static_cast<int>(prompt_reason_.size()) + kScreenColumns - 1) / kScreenColumns;
    screen.clear_rows(rows - 1 - reason_rows, reason_rows);
    screen.put(rows - 1 - reason_rows, 1, prompt_reason_);
  }
  screen.clear_rows(rows - 1, 2);
  screen.put(rows - 1, 1, prompt_row24_);
  screen.put(rows, 1, prompt_row25_);
  size_t end = prompt_row25_.find_last_not_of(' ');
  screen.cursor_row = rows;
  screen.cursor_column = end == std::string::npos ? 1 : std::min<int>(static_cast<int>(end) + 2, kScreenColumns);
  return screen;
}

// What the operator had on the window goes up into the scroll-back before
// the first frame covers it: as many line ends as the window has lines,
// from its last line.
void TerminalConsole::keep_what_was_on_the_window(int rows) {
  if (kept_) return;
  kept_ = true;
  out("\x1b[0m" + cursor_to(rows, 1) + std::string(static_cast<size_t>(rows), '\n'));
}

void TerminalConsole::present(bool whole) {
  const terminal::Size size = terminal::window_size(terminal_fd_);
  keep_what_was_on_the_window(size.known() ? size.rows : kScreenRows);
  const int needed = rows_needed();
  if (size.known() && (size.rows < needed || size.columns < kScreenColumns)) {
    if (!too_small_message_shown_) out(too_small_message(needed));
    too_small_message_shown_ = true;
    drawn_ = false;
    return;
  }
  too_small_message_shown_ = false;
  const int rows = size.known() ? std::min(size.rows, kScreenRows) : kScreenRows;
  if (rows != shown_rows_) whole = true;
  const ScreenBuffer screen = composed(rows);
  if (whole || !drawn_)
    out(render_frame(screen, size.rows > kScreenRows, rows));
  else
    out(render_changes(on_terminal_, screen, rows));
  on_terminal_ = screen;
  shown_rows_ = rows;
  drawn_ = true;
}

}  // namespace fw
