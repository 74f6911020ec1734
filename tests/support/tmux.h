// A program in a real terminal for end-to-end tests: a tmux session of 80
// by 25 on a server of its own, keys typed with send-keys, the screen read
// back with capture-pane as the operator would see it.
#pragma once

#include <functional>
#include <string>

namespace e2e {

bool tmux_available();

// The text quoted for sh.
std::string shell_quote(const std::string& text);

// What the shell command writes to standard output.
std::string output_of(const std::string& command);

// Polls `done` every 50 ms until it holds; false after a generous wait.
bool eventually(const std::function<bool()>& done, int seconds = 30);

// The window a session's program runs in.
enum class Window {
  k80x25,
  k80x24,
  // A tmux client with its status line in a terminal of 80 by 25: the
  // program's pane has 24 lines, as for an operator who works in tmux.
  k80x25WithStatusLine,
};

class TmuxSession {
 public:
  // Runs the shell command `inner` in a new session; `name` tells the
  // session's server apart from those of other tests.
  TmuxSession(const std::string& name, const std::string& inner, Window window = Window::k80x25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Literal text, or key names such as Tab, Enter, C-e.
  void type(const std::string& text) const;
  void key(const std::string& name) const;

  std::string screen() const;
  // With the attributes as escape sequences.
  std::string screen_with_attributes() const;
  // Polls until the screen shows `text`.
  bool wait_for(const std::string& text) const;
  // The scroll-back above the screen and the screen, lines that the terminal
  // wrapped joined again.
  std::string history() const;
  // The pane's lines (24 or 25).
  int rows() const;
  // One of tmux's pane formats, such as "#{keypad_flag}".
  std::string pane_format(const std::string& format) const;

 private:
  std::string command(const std::string& arguments) const;
  void tmux(const std::string& arguments) const;

  std::string socket_;
  std::string outer_socket_;  // the terminal of a client with a status line
};

}  // namespace e2e
