#include "jobs/job_input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "framework/console/process_signals-posix.h"
#include "procedures/program_start.h"
#include "procedures/wrap.h"

namespace jobs {

namespace {

constexpr char kEndOfKeys = '\x04';
// A step is the dialogue before the job's work: its standard output (a
// front end's start-up empty line and command-line messages) goes with the
// job's prompts, on standard error, and the job's own standard output
// holds its results alone.
constexpr int kStepOutput = STDERR_FILENO;

// A pipe's two ends, closed when it goes.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  ~Pipe() {
    if (read_end >= 0) close(read_end);
    if (write_end >= 0) close(write_end);
  }
  void close_write_end() {
    if (write_end >= 0) close(write_end);
    write_end = -1;
  }
  // The step's end for reading, the job's for writing without waiting.
  bool open() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    read_end = ends[0];
    write_end = ends[1];
    fcntl(write_end, F_SETFL, fcntl(write_end, F_GETFL) | O_NONBLOCK);
    return true;
  }
};

// Whatever is still in the pipe: the bytes the step did not take.
std::string drain(int read_end) {
  std::string left;
  fcntl(read_end, F_SETFL, fcntl(read_end, F_GETFL) | O_NONBLOCK);
  char buffer[4096];
  for (;;) {
    ssize_t got = read(read_end, buffer, sizeof buffer);
    if (got > 0)
      left.append(buffer, static_cast<size_t>(got));
    else if (got < 0 && errno == EINTR)
      continue;
    else
      return left;
  }
}

// Ctrl-C from a terminal reaches the job and its step alike; a signal sent
// to the job alone (kill, a closed terminal) is handed on, so that the step
// ends as it would at Ctrl-C, saying so, and the job waits for it.
class SignalForwarder {
 public:
  explicit SignalForwarder(pid_t child) : child_(child) {}
  void operator()() {
    int signal_number = fw::process_signals::pending();
    if (signal_number == 0 || forwarded_) return;
    kill(child_, signal_number);
    forwarded_ = true;
  }

 private:
  pid_t child_;
  bool forwarded_ = false;
};

// True once the child has ended; it is left for wait_program to collect.
bool has_ended(pid_t child) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

// The job's input handed to one step through a pipe, until the step ends.
// One poll waits for all that can happen: the step's end, a signal, room
// in the pipe for the bytes read and not yet handed, or more of the job's
// input once those are handed. The job reads its own input only when the
// pipe has taken all before, so the bytes a step leaves are those still in
// the pipe and those not yet put into it.
class HandOver {
 public:
  HandOver(pid_t child, Pipe& pipe, std::string carried, bool input_ended)
      : child_(child),
        // Readable once the step has ended, so that one poll waits for both.
        child_fd_(static_cast<int>(syscall(SYS_pidfd_open, child, 0))),
        pipe_(pipe),
        forward_(child),
        pending_(std::move(carried)),
        input_ended_(input_ended) {
    if (input_ended_) give_end_of_keys();
  }
  ~HandOver() {
    if (child_fd_ >= 0) close(child_fd_);
  }
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;

  void until_the_step_ends() {
    for (;;) {
      if (pending_.empty() && input_ended_) pipe_.close_write_end();
      forward_();
      if (!wait_and_move()) return;
    }
  }

  bool input_ended() const { return input_ended_; }

  // Once the step has ended, with `left` the bytes it left in the pipe:
  // whether it took the end of its keys, and the job's input that no step
  // has taken yet.
  bool took_the_end_of_keys(const std::string& left) const {
    // The bytes the step took are the first of those handed to it.
    const size_t taken = handed_.size() - std::min(left.size(), handed_.size());
    return taken > 0 && handed_[taken - 1] == kEndOfKeys;
  }
  std::string not_taken(const std::string& left) const {
    std::string carried = left + pending_;
    // The end of keys given at the end of the input is not the job's input.
    if (end_given_ && !carried.empty() && carried.back() == kEndOfKeys) carried.pop_back();
    return carried;
  }

 private:
  // One wait and what it found; false once the step has ended.
  bool wait_and_move() {
    pollfd fds[4];
    nfds_t count = 0;
    fds[count++] = {child_fd_, POLLIN, 0};
    fds[count++] = {fw::process_signals::wake_fd(), POLLIN, 0};
    const bool putting = !pending_.empty() && pipe_.write_end >= 0;
    const bool reading = pending_.empty() && !input_ended_;
    if (putting) fds[count++] = {pipe_.write_end, POLLOUT, 0};
    if (reading) fds[count++] = {STDIN_FILENO, POLLIN, 0};
    // Without a process descriptor (an old kernel) the step is looked at
    // every 50 ms instead.
    if (poll(fds, count, child_fd_ >= 0 ? -1 : 50) < 0) return errno == EINTR;
    if (fds[0].revents != 0 || (child_fd_ < 0 && has_ended(child_))) return false;
    if (fds[1].revents != 0) fw::process_signals::drain();
    const bool ready = count > 2 && fds[2].revents != 0;
    if (ready && putting) put_pending();
    if (ready && reading) read_input();
    return true;
  }

  void put_pending() {
    const ssize_t put = write(pipe_.write_end, pending_.data(), pending_.size());
    if (put > 0) {
      handed_.append(pending_, 0, static_cast<size_t>(put));
      pending_.erase(0, static_cast<size_t>(put));
    } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
      pipe_.close_write_end();  // the step closed its input: keep the rest
    }
  }

  void read_input() {
    char buffer[4096];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      pending_.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      input_ended_ = true;
      give_end_of_keys();
    }
  }

  void give_end_of_keys() {
    pending_ += kEndOfKeys;
    end_given_ = true;
  }

  const pid_t child_;
  const int child_fd_;
  Pipe& pipe_;
  SignalForwarder forward_;
  std::string pending_;  // read from the job's input, not yet put into the pipe
  std::string handed_;   // every byte put into the pipe, in order
  bool input_ended_;
  bool end_given_ = false;
};

}  // namespace

void job_says(const char* job, const std::string& text) {
  const std::string line =
      procedures::wrap_words(std::string(job) + ": " + text, procedures::terminal_columns(STDERR_FILENO));
  std::fprintf(stderr, "%s\n", line.c_str());
}

JobInput::JobInput() : from_terminal_(isatty(STDIN_FILENO) == 1) {
  // A step that ends without reading all it was handed must not end the job
  // (SIGPIPE ignored), nor does Ctrl-C end it before its step: the job
  // notes it, the step ends as it does at Ctrl-C, and the job then ends
  // with the step's status. A handler, unlike an ignored signal, does not
  // pass on to the steps it starts.
  fw::process_signals::install();
}

bool JobInput::interrupted() const { return fw::process_signals::pending() != 0; }

StepEnd JobInput::run(const std::string& program, const std::vector<std::string>& arguments) {
  if (!from_terminal_) return run_handing_on(program, arguments);
  std::string problem;
  pid_t child = procedures::start_program(program, arguments, {-1, kStepOutput}, &problem);
  if (child < 0) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return {4, false};
  }
  return {procedures::wait_program(child, SignalForwarder(child)), false};
}

StepEnd JobInput::run_handing_on(const std::string& program, const std::vector<std::string>& arguments) {
  Pipe pipe;
  if (!pipe.open()) {
    std::perror("pipe");
    return {4, false};
  }
  std::string problem;
  pid_t child = procedures::start_program(program, arguments, {pipe.read_end, kStepOutput}, &problem);
  if (child < 0) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return {4, false};
  }
  HandOver hand_over(child, pipe, std::move(carried_), input_ended_);
  carried_.clear();
  hand_over.until_the_step_ends();
  input_ended_ = hand_over.input_ended();

  StepEnd end;
  end.status = procedures::wait_program(child);
  pipe.close_write_end();
  const std::string left = drain(pipe.read_end);
  end.keys_ran_out = hand_over.took_the_end_of_keys(left);
  carried_ = hand_over.not_taken(left);
  return end;
}

}  // namespace jobs
