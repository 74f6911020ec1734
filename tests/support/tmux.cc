/*
 * Drives tmux through shell commands and reads the results back as text. Each session gets a
 * server socket of its own, and command() builds the calls that address it, run either by tmux()
 * for their effect or by output_of() for their output. What a program shows arrives some time
 * after a key is sent, so wait_for() polls the screen through eventually().
 */
#include "tests/support/tmux.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace e2e {

bool tmux_available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// Inside single quotes only the quote itself is special: it closes the string, adds an escaped
// quote and opens it again, so it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    pclose(pipe);
  }
  return text;
}

bool eventually(const std::function<bool()>& done, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last look, for a condition that came true during the final sleep; with 0 seconds it is the
  // only one.
  return done();
}

TmuxSession::TmuxSession(const std::string& name, const std::string& inner, Window window) {
  static int sessions = 0;
  // The pid separates test processes running at once and the counter the sessions within one, as
  // in keys-4711-2.
  socket_ = name + "-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
  switch (window) {
    case Window::k80x25: tmux("new-session -d -x 80 -y 25 -s front " + shell_quote(inner)); break;
    case Window::k80x24: tmux("new-session -d -x 80 -y 24 -s front " + shell_quote(inner)); break;
    case Window::k80x25WithStatusLine: {
      // A terminal of 80 by 25 (the outer server's pane) in which a client
      // of the session's own server runs, with tmux's status line.
      outer_socket_ = socket_ + "-terminal";
      // tmux refuses to nest while TMUX is set, hence its removal. The inner command is quoted
      // here for the outer pane's shell, and the whole client command once more for the shell of
      // system().
      const std::string client =
          "env -u TMUX tmux -L " + socket_ + " -f /dev/null new-session -s front " + shell_quote(inner);
      [[maybe_unused]] int ignored =
          std::system(("tmux -L " + outer_socket_ + " -f /dev/null new-session -d -x 80 -y 25 " + shell_quote(client) +
                       " >/dev/null 2>&1")
                          .c_str());
      // The detached outer session returns before the inner server is up; until that answers,
      // rows() is 0.
      eventually([&] { return rows() > 0; });
      break;
    }
  }
}

TmuxSession::~TmuxSession() {
  tmux("kill-server");
  if (!outer_socket_.empty()) {
    [[maybe_unused]] int ignored = std::system(("tmux -L " + outer_socket_ + " kill-server >/dev/null 2>&1").c_str());
  }
}

std::string TmuxSession::history() const { return output_of(command("capture-pane -p -J -S -200 -t front")); }

int TmuxSession::rows() const {
  const std::string text = pane_format("#{pane_height}");
  return text.empty() ? 0 : std::atoi(text.c_str());
}

std::string TmuxSession::pane_format(const std::string& format) const {
  std::string text = output_of(command("display-message -p -t front " + shell_quote(format)));
  // tmux ends the value with a newline, which would spoil comparisons.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// With -l a text such as Enter is typed letter by letter instead of pressed as a key.
void TmuxSession::type(const std::string& text) const { tmux("send-keys -t front -l " + shell_quote(text)); }

void TmuxSession::key(const std::string& name) const { tmux("send-keys -t front " + name); }

std::string TmuxSession::screen() const { return output_of(command("capture-pane -p -t front")); }

std::string TmuxSession::screen_with_attributes() const { return output_of(command("capture-pane -p -e -t front")); }

bool TmuxSession::wait_for(const std::string& text) const {
  return eventually([&] { return screen().find(text) != std::string::npos; });
}

std::string TmuxSession::command(const std::string& arguments) const {
  // Errors are dropped, so a server that is gone reads as empty text.
  return "tmux -L " + socket_ + " " + arguments + " 2>/dev/null";
}

void TmuxSession::tmux(const std::string& arguments) const {
  [[maybe_unused]] int ignored = std::system((command(arguments) + " >/dev/null").c_str());
}

}  // namespace e2e
