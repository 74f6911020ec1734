#include "procedures/operator.h"

#include <cerrno>
#include <cstdio>

#include "framework/console/byte_wait-posix.h"
#include "framework/console/process_signals-posix.h"
#include "framework/console/terminal-posix.h"
#include "procedures/wrap.h"

namespace procedures {

namespace {

constexpr char kEndOfInput = '\x04';

}  // namespace

bool interruption_pending() { return fw::process_signals::pending() != 0; }

OperatorInput::OperatorInput(int fd) : fd_(fd) {}

OperatorInput::OperatorInput(int fd, std::string ahead) : fd_(fd), ahead_(std::move(ahead)) {}

bool OperatorInput::read_line(std::string* line) {
  line->clear();
  if (ended_) return false;
  for (;;) {
    char c;
    fw::ByteWait got = fw::ByteWait::kByte;
    if (!ahead_.empty()) {
      c = ahead_.front();
      ahead_.erase(0, 1);
    } else if (fd_ < 0) {
      got = fw::ByteWait::kEnded;
    } else {
      got = fw::wait_for_byte(fd_, &c);
    }
    if (got == fw::ByteWait::kSignal) {
      if (!interruption_pending()) continue;  // a new window size: nothing for the answer
      ended_ = interrupted_ = true;
      return false;
    }
    if (got == fw::ByteWait::kEnded || c == kEndOfInput) {
      ended_ = true;
      // A last answer without its line end still counts.
      return !line->empty();
    }
    bool lf_after_cr = after_cr_ && c == '\n' && line->empty();
    after_cr_ = c == '\r';
    if (lf_after_cr) continue;
    if (c == '\r' || c == '\n') return true;
    *line += c;
  }
}

OperatorOutput::OperatorOutput(int out_fd, int err_fd, bool terminal)
    : out_fd_(out_fd), err_fd_(err_fd), prompt_fd_(out_fd), terminal_(terminal) {}

OperatorOutput::OperatorOutput(std::string* said, std::string* complained)
    : out_fd_(-1), err_fd_(-1), prompt_fd_(-1), said_(said), complained_(complained), terminal_(false) {}

void OperatorOutput::prompts_to(int fd, bool terminal, int columns) {
  if (said_) return;
  end_progress();
  prompt_fd_ = fd;
  terminal_ = terminal;
  prompt_columns_ = columns;
}

void OperatorOutput::put(int fd, std::string* sink, std::string_view text) {
  if (sink)
    sink->append(text);
  else
    write_whole(fd, text);
}

void OperatorOutput::say(std::string_view line) {
  end_progress();
  put(out_fd_, said_, wrap_words(line, columns_) + "\n");
}

void OperatorOutput::hint(std::string_view line) {
  end_progress();
  put(prompt_fd_, said_, wrap_words(line, prompt_columns()) + "\n");
}

void OperatorOutput::ask(std::string_view text) {
  end_progress();
  if (prompts_hidden_) return;
  // On a terminal the answer follows on the prompt's line; from a script
  // the prompt is a line of its own.
  // The answer needs a column after the prompt.
  const int width = prompt_columns();
  std::string shown = wrap_words(text, width > 1 ? width - 1 : width);
  put(prompt_fd_, said_, terminal_ ? shown + " " : shown + "\n");
}

void OperatorOutput::clear_screen() {
  end_progress();
  if (terminal_) put(prompt_fd_, said_, "\x1b[H\x1b[2J");
}

void OperatorOutput::complain(std::string_view line) {
  end_progress();
  put(err_fd_, complained_, wrap_words(line, complaint_columns_) + "\n");
}

void OperatorOutput::progress(std::string_view what, int64_t done, int64_t total) {
  if (!terminal_) return;
  int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
  char figures[96];
  std::snprintf(figures, sizeof figures, "  %lld of %lld bytes (%d%%)", static_cast<long long>(done),
                static_cast<long long>(total), percent);
  // Carriage return, the line, and the rest of the old line cleared; cut
  // to the width, since a line the terminal wraps is not redrawn in place.
  std::string line = std::string(what) + figures;
  const int width = prompt_columns();
  if (width > 1 && line.size() > static_cast<size_t>(width - 1)) line.resize(static_cast<size_t>(width - 1));
  put(prompt_fd_, said_, "\r" + line + "\x1b[K");
  progress_shown_ = true;
}

void OperatorOutput::end_progress() {
  if (!progress_shown_) return;
  put(prompt_fd_, said_, "\r\x1b[K");
  progress_shown_ = false;
}

bool read_answer(Operator& op, std::string* answer) {
  if (op.input.read_line(answer)) return true;
  // On a terminal the prompt's line still waits for its answer (with the
  // ^C of the terminal after it): what follows starts on a line of its own.
  if (op.input.interrupted() && op.output.terminal()) op.output.hint("");
  return false;
}

bool wait_for_enter(Operator& op, const std::string& prompt, bool again) {
  if (again && !op.output.prompts_hidden())
    op.output.hint("Press Enter to try again with this or another diskette, or S and Enter to stop.");
  op.output.ask(prompt);
  std::string answer;
  if (!read_answer(op, &answer)) return false;
  return !(answer == "S" || answer == "s");
}

}  // namespace procedures
