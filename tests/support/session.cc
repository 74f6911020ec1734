/*
 * Holds a conversation with a running program: the caller sends bytes, waits for text to appear,
 * and at last calls finish for the exit status. Output is read only inside wait_for and finish,
 * through read_some, and gathers in output_, where seen_ marks how far earlier waits have matched.
 */
#include "tests/support/session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/scratch.h"

namespace e2e {

Session::Session(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                 const std::vector<std::string>& env) {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe)) throw std::runtime_error("pipe failed");
  signal(SIGPIPE, SIG_IGN);
  child_ = fork();
  if (child_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    // Both streams share one pipe, so output_ holds them in the order the program wrote them.
    dup2(out_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    exec_in_child(program, args, dir, env);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  input_ = in_pipe[1];
  output_fd_ = out_pipe[0];
}

Session::~Session() {
  // After finish, status_ is zero or more and the child is reaped; signalling its number then
  // could hit another process.
  if (status_ < 0 && child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (input_ >= 0) close(input_);
  if (output_fd_ >= 0) close(output_fd_);
}

bool Session::read_some(int milliseconds) {
  if (output_fd_ < 0) return false;
  pollfd fd{output_fd_, POLLIN, 0};
  // True means the stream is still open, not that bytes came, so a quiet spell does not end the
  // callers' loops.
  if (poll(&fd, 1, milliseconds) <= 0) return true;
  char buffer[65536];
  ssize_t got = read(output_fd_, buffer, sizeof buffer);
  if (got <= 0) {
    close(output_fd_);
    output_fd_ = -1;
    return false;
  }
  output_.append(buffer, static_cast<size_t>(got));
  return true;
}

bool Session::wait_for(const std::string& text, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    if (size_t found = output_.find(text, seen_); found != std::string::npos) {
      // The next wait starts behind this match, so waiting twice for the same prompt needs it to
      // be printed twice.
      seen_ = found + text.size();
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline || !read_some(50)) {
      return output_.find(text, seen_) != std::string::npos;
    }
  }
}

void Session::send(const std::string& bytes) {
  size_t done = 0;
  while (input_ >= 0 && done < bytes.size()) {
    ssize_t put = write(input_, bytes.data() + done, bytes.size() - done);
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
}

void Session::close_input() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

int Session::finish(int seconds) {
  close_input();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // Draining comes before the wait, since a child blocked on a full pipe could not exit.
  while (read_some(50) && std::chrono::steady_clock::now() < deadline) {
  }
  int status = 0;
  for (;;) {
    // WNOHANG keeps the wait from blocking, so the deadline that began with the draining still
    // holds here.
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child_, SIGKILL);
      waitpid(child_, &status, 0);
      break;
    }
    usleep(20000);
  }
  status_ = exit_status(status);
  return status_;
}

}  // namespace e2e
