/*
 * Forks and execs a program with a pipe as its standard input and two files for its output, then
 * follows it by its pid. The constructor keeps the pipe's write end open, wait_for_exit() reaps
 * the child, and the destructor kills and reaps one that is still unreaped. The look into /proc
 * ties it to Linux.
 */
#include "tests/support/started.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/tmux.h"

namespace e2e {

Started::Started(const std::string& program, const std::vector<std::string>& args, const Scratch& dir) {
  int in[2];
  // On failure pid_ stays -1, so running() is false and the destructor has no child to kill.
  if (pipe(in) != 0) return;
  // Everything the child needs is made before the fork: another thread of
  // this process may hold the allocator's lock at that moment.
  std::string exe = bin_dir() + "/" + program;
  std::string out = dir.path("stdout.txt"), err = dir.path("stderr.txt");
  std::vector<char*> argv{exe.data()};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // Ignored signals and the blocked mask both survive exec.
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(in[0], 0);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    close(in[0]);
    // With its own copy of the write end open, the program could never see end of input.
    close(in[1]);
    if (chdir(dir.dir().c_str()) != 0) _exit(127);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  keyboard_ = in[1];
}

Started::~Started() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (keyboard_ >= 0) close(keyboard_);
}

void Started::send(int signal_number) const { kill(pid_, signal_number); }

int Started::wait_for_exit(int seconds) {
  int status = 0;
  bool done = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
  if (!done) return -1;
  // Once reaped, the pid may be given to another process, so the destructor must not signal it.
  ended_ = true;
  return exit_status(status);
}

bool Started::waiting() const {
  // /proc/PID/syscall holds the number and arguments of the call the thread
  // is blocked in, or "running".
  auto current = [this] {
    std::ifstream syscall("/proc/" + std::to_string(pid_) + "/syscall");
    std::string line;
    std::getline(syscall, line);
    return line;
  };
  std::string before = current();
  // An unreadable file gives an empty line, which counts as not waiting.
  if (before.empty() || before.compare(0, 7, "running") == 0) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return current() == before;
}

}  // namespace e2e
