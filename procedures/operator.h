// The operator's side of a procedure: answers read from standard input
// (one byte at a time, never a byte past the answer, so that one script can
// drive a front end, the runner and every procedure in turn:
// framework/console/byte_wait-posix.h), messages, and the progress of a
// long step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "procedures/wording.h"

namespace procedures {

// The process's standard streams, where the operator's dialogue is.
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

// Writes all of `text` to the stream `fd`, again after an interruption; a
// failure on standard output is kept for the check at the end of the run
// (fw::terminal::note_write_failure). The host's part (operator-posix.cc).
void write_whole(int fd, std::string_view text);

class OperatorInput {
 public:
  explicit OperatorInput(int fd);
  // The same, with `ahead` answered first: bytes of the input that an
  // earlier step read past what it took. With `fd` -1 the input ends after
  // them: the answers of a job that answers a procedure's prompts itself.
  OperatorInput(int fd, std::string ahead);

  // The next answer without its line end. Enter is CR or LF (CR LF counts
  // once); false at the end of the input, at Ctrl-D (04 hexadecimal), and
  // once Ctrl-C (or SIGTERM, SIGHUP) has arrived: an operator who breaks in
  // at a prompt stops there, as with S.
  bool read_line(std::string* line);

  // True once a terminating signal ended the input.
  bool interrupted() const { return interrupted_; }

 private:
  int fd_;
  std::string ahead_;
  bool after_cr_ = false;
  bool ended_ = false;
  bool interrupted_ = false;
};

// True once SIGINT, SIGTERM or SIGHUP has arrived (the runner listens for
// them from its start): long steps give up between two blocks, and every
// prompt after it stops.
bool interruption_pending();

class OperatorOutput {
 public:
  // Progress is drawn only when standard output is a terminal.
  OperatorOutput();
  // Lines to `out_fd` and complaints to `err_fd`; `terminal` as for a
  // terminal on standard output.
  OperatorOutput(int out_fd, int err_fd, bool terminal);
  // Lines and prompts kept in *said and complaints in *complained, as a
  // file in line mode would hold them: a job that says a procedure's lines
  // in its own words reads them there, with nothing opened that could fail.
  OperatorOutput(std::string* said, std::string* complained);

  // Prompts, the lines that lead to them and progress go to `fd` instead
  // of standard output, with `terminal` telling whether it is one, broken
  // at `columns` (0 none): a job keeps standard output for its results.
  // Lines kept in memory stay there.
  void prompts_to(int fd, bool terminal, int columns);

  // A line on standard output.
  void say(std::string_view line);
  // A line that belongs to the prompt after it (what Enter or S will do),
  // where the prompts go.
  void hint(std::string_view line);
  // The text of a prompt, without a line end, where the prompts go.
  void ask(std::string_view text);
  // Clears a terminal's screen; nothing in line mode.
  void clear_screen();
  // A line on standard error: what failed or what was refused.
  void complain(std::string_view line);

  // One line redrawn in place on a terminal (where the prompts go): "what  done of total bytes (p%)";
  // nothing in line mode, where the finished step says its own line.
  void progress(std::string_view what, int64_t done, int64_t total);
  void end_progress();

  // Whether the prompts go to a terminal.
  bool terminal() const { return terminal_; }

  // Prompts are not shown, nor the line before a prompt asked again: the
  // output of a procedure whose prompts the one who runs it has answered,
  // and asks in its own words.
  void hide_prompts() { prompts_hidden_ = true; }
  bool prompts_hidden() const { return prompts_hidden_; }

  // Lines and prompts broken at blanks to at most `columns` characters (a
  // longer word stands alone), complaints to `complaint_columns`: each
  // stream at the width of its own terminal. 0, as at first, breaks none.
  void wrap_at(int columns, int complaint_columns) {
    columns_ = columns;
    complaint_columns_ = complaint_columns;
  }

  // The lines the procedures make are in `wording`'s words; at first, the
  // command files'.
  void speak_as(Wording wording) { wording_ = std::move(wording); }
  const Wording& wording() const { return wording_; }

 private:
  void put(int fd, std::string* sink, std::string_view text);

  int out_fd_;
  int err_fd_;
  int prompt_fd_;
  std::string* said_ = nullptr;
  std::string* complained_ = nullptr;
  bool terminal_;
  bool progress_shown_ = false;
  bool prompts_hidden_ = false;
  int columns_ = 0;
  int complaint_columns_ = 0;
  int prompt_columns_ = -1;  // -1: as the lines, on the same stream
  int prompt_columns() const { return prompt_columns_ < 0 ? columns_ : prompt_columns_; }
  Wording wording_;
};

// What a procedure works with.
struct Operator {
  OperatorInput& input;
  OperatorOutput& output;
};

// The answer to the prompt just asked; false at the end of the input and
// once interrupted.
bool read_answer(Operator& op, std::string* answer);

// Shows the prompt as it stands and waits for Enter. After a failure
// (`again`) a line before it says that Enter tries again with the same or
// another diskette and that S stops. False when the operator stops (S, at
// any prompt, the first too), and at the end of the input.
bool wait_for_enter(Operator& op, const std::string& prompt, bool again);

}  // namespace procedures
