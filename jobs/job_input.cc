#include "jobs/job_input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>

#include "framework/console/process_signals-posix.h"
#include "procedures/program_start.h"

namespace jobs {

namespace {

constexpr char kEndOfKeys = '\x04';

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
};

// Whatever is still in the pipe: the bytes the step did not take.
std::string drain(int read_end) {
  std::string left;
  fcntl(read_end, F_SETFL, fcntl(read_end, F_GETFL) | O_NONBLOCK);
  char buffer[4096];
  for (;;) {
    ssize_t got = read(read_end, buffer, sizeof buffer);
    if (got > 0) left.append(buffer, static_cast<size_t>(got));
    else if (got < 0 && errno == EINTR) continue;
    else return left;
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

}  // namespace

void job_says(const char* job, const std::string& text) { std::fprintf(stderr, "%s: %s\n", job, text.c_str()); }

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
  pid_t child = procedures::start_program(program, arguments, {}, &problem);
  if (child < 0) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return {4, false};
  }
  return {procedures::wait_program(child, SignalForwarder(child)), false};
}

StepEnd JobInput::run_handing_on(const std::string& program, const std::vector<std::string>& arguments) {
  Pipe pipe_;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    std::perror("pipe");
    return {4, false};
  }
  pipe_.read_end = ends[0];
  pipe_.write_end = ends[1];
  fcntl(pipe_.write_end, F_SETFL, fcntl(pipe_.write_end, F_GETFL) | O_NONBLOCK);

  std::string problem;
  pid_t child = procedures::start_program(program, arguments, {pipe_.read_end, -1}, &problem);
  if (child < 0) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return {4, false};
  }
  // Readable once the step has ended, so that one poll waits for both.
  int child_fd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));

  SignalForwarder forward(child);
  std::string pending = std::move(carried_);
  carried_.clear();
  std::string handed;  // every byte put into the pipe, in order
  bool end_given = false;
  auto give_end = [&] {
    pending += kEndOfKeys;
    end_given = true;
  };
  if (input_ended_) give_end();

  for (;;) {
    if (pending.empty() && input_ended_) pipe_.close_write_end();
    forward();
    pollfd fds[4];
    int count = 0;
    fds[count++] = {child_fd, POLLIN, 0};
    fds[count++] = {fw::process_signals::wake_fd(), POLLIN, 0};
    int out = -1, in = -1;
    if (!pending.empty() && pipe_.write_end >= 0) {
      out = count;
      fds[count++] = {pipe_.write_end, POLLOUT, 0};
    }
    if (pending.empty() && !input_ended_) {
      in = count;
      fds[count++] = {STDIN_FILENO, POLLIN, 0};
    }
    // Without a process descriptor (an old kernel) the step is looked at
    // every 50 ms instead.
    if (poll(fds, static_cast<nfds_t>(count), child_fd >= 0 ? -1 : 50) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0 || (child_fd < 0 && has_ended(child))) break;
    if (fds[1].revents != 0) fw::process_signals::drain();
    if (out >= 0 && fds[out].revents != 0) {
      ssize_t put = write(pipe_.write_end, pending.data(), pending.size());
      if (put > 0) {
        handed.append(pending, 0, static_cast<size_t>(put));
        pending.erase(0, static_cast<size_t>(put));
      } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
        pipe_.close_write_end();  // the step closed its input: keep the rest
      }
    }
    if (in >= 0 && fds[in].revents != 0) {
      char buffer[4096];
      ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got > 0) {
        pending.append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        input_ended_ = true;
        give_end();
      }
    }
  }
  StepEnd end;
  end.status = procedures::wait_program(child);
  if (child_fd >= 0) close(child_fd);
  pipe_.close_write_end();

  std::string left = drain(pipe_.read_end);
  // The bytes the step took are the first of those handed to it; it ran out
  // of keys when the last of them was the end of its keys.
  size_t taken = handed.size() - std::min(left.size(), handed.size());
  end.keys_ran_out = taken > 0 && handed[taken - 1] == kEndOfKeys;
  carried_ = left + pending;
  // The end of keys given at the end of the input is not the job's input.
  if (end_given && !carried_.empty() && carried_.back() == kEndOfKeys) carried_.pop_back();
  return end;
}

}  // namespace jobs
