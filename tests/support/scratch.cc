/*
 * Gives tests a temporary directory and runs programs in it as child processes, collecting their
 * output and exit status. run() connects three pipes, forks, and lets exec_in_child() replace the
 * child's image while the parent stays in pump(), which feeds input and drains both outputs
 * together. The child is reaped only after the pipes are done with, and exit_status() turns the
 * wait status into one number. error_and_end() does the parent's part for a child started
 * elsewhere.
 */
#include "tests/support/scratch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

namespace fs = std::filesystem;

Scratch::Scratch() {
  std::string templ = (fs::temp_directory_path() / "e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the directory's real name is in templ only after this
  // call.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
}

Scratch::~Scratch() {
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Scratch::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Scratch::exists(const std::string& name) const { return fs::exists(path(name)); }

void Scratch::make_dir(const std::string& name) const { fs::create_directories(path(name)); }

std::string bin_dir() {
  const char* dir = std::getenv("BIN_DIR");
  return dir ? dir : "build/bin";
}

std::string program_without_shipped_files(const std::string& program, const Scratch& dir) {
  dir.make_dir("bin");
  const std::string copy = dir.path("bin/" + program);
  fs::copy_file(bin_dir() + "/" + program, copy, fs::copy_options::overwrite_existing);
  return copy;
}

std::string pattern(size_t count, unsigned seed) {
  std::string bytes(count, '\0');
  // Unsigned arithmetic wraps modulo 2^32, so the same count and seed give the same bytes on every
  // run.
  unsigned state = seed * 2654435761u + 1;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<char>((state >> 16) ^ i);
  }
  return bytes;
}

namespace {

// Feeds `input` to fd while draining out and err, until the child ends or time runs out.
void pump(pid_t child, int in_fd, int out_fd, int err_fd, const std::string& input, Result* result,
          int timeout_seconds) {
  size_t written = 0;
  // With nothing to send, closing at once lets the child read end of file instead of waiting for
  // input.
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  bool out_open = true, err_open = true;
  // The end of both output pipes ends the loop, not the child's exit, so output still buffered in
  // a pipe is collected.
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_open) {
      fds[n] = {out_fd, POLLIN, 0};
      out_i = n++;
    }
    if (err_open) {
      fds[n] = {err_fd, POLLIN, 0};
      err_i = n++;
    }
    if (in_fd >= 0) {
      fds[n] = {in_fd, POLLOUT, 0};
      in_i = n++;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(child, SIGKILL);
      break;
    }
    // An interrupted poll starts a new round, which works out the remaining time afresh; a timeout
    // returns 0 with no revents set, and the next round then kills the child.
    if (poll(fds, n, static_cast<int>(left.count())) < 0) continue;
    char buffer[65536];
    // Any event counts, not just POLLIN: a hang-up is also handled by reading, which gives the
    // remaining bytes first and then 0.
    if (out_i >= 0 && fds[out_i].revents) {
      ssize_t got = read(out_fd, buffer, sizeof buffer);
      if (got <= 0)
        out_open = false;
      else
        result->out.append(buffer, got);
    }
    if (err_i >= 0 && fds[err_i].revents) {
      ssize_t got = read(err_fd, buffer, sizeof buffer);
      if (got <= 0)
        err_open = false;
      else
        result->err.append(buffer, got);
    }
    if (in_i >= 0 && fds[in_i].revents) {
      // An event without POLLOUT means the pipe's reader is gone; it is handled like a failed
      // write, closing the input while the outputs are still drained.
      ssize_t put = (fds[in_i].revents & POLLOUT) ? write(in_fd, input.data() + written, input.size() - written) : -1;
      if (put < 0) {
        close(in_fd);
        in_fd = -1;
      } else if ((written += put) == input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
}

}  // namespace

int exit_status(int wait_status) {
  // An exit with 3 gives 3; a death by SIGKILL (9) gives 137.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

Result error_and_end(pid_t child, int error_pipe) {
  Result result;
  char buffer[512];
  // Reading to the end comes before waitpid, since a child blocked on a full pipe would never
  // exit. The caller must have closed its own copy of the write end, or the end never comes.
  for (ssize_t count; (count = read(error_pipe, buffer, sizeof buffer)) > 0;)
    result.err.append(buffer, static_cast<size_t>(count));
  close(error_pipe);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = exit_status(status);
  return result;
}

void exec_in_child(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                   const std::vector<std::string>& env) {
  std::string exe = program.find('/') == std::string::npos ? bin_dir() + "/" + program : program;
  if (chdir(dir.c_str()) != 0) _exit(127);
  // putenv keeps the pointer rather than a copy, so the strings in env must stay alive until
  // execv.
  for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(exe.c_str(), argv.data());
  // Reached only when execv fails; _exit avoids running the exit handlers and flushing the stdio
  // buffers inherited from the parent.
  _exit(127);
}

Result run(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
           const std::string& input, const std::vector<std::string>& env, int timeout_seconds) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
  // A child that stops reading early then makes write fail with EPIPE instead of ending the test
  // process. The setting stays in force after run() returns and is inherited by the child.
  signal(SIGPIPE, SIG_IGN);
  pid_t child = fork();
  if (child == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The child must drop its copy of in_pipe[1] in particular, or it would hold its own input
    // open and never see end of file.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
    exec_in_child(program, args, dir, env);
  }
  // While the parent kept the write ends of the output pipes, pump() would never see them end.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  Result result;
  pump(child, in_pipe[1], out_pipe[0], err_pipe[0], input, &result, timeout_seconds);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = exit_status(status);
  return result;
}

}  // namespace e2e
