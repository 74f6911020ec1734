#include "procedures/program_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/console/process_signals-posix.h"
#include "framework/main/installation.h"

extern char** environ;

namespace procedures {

std::string suite_program(const std::string& name) {
  // Never the current folder in its place: whoever can write there (a
  // folder of downloads, a diskette) would choose what runs.
  const std::string folder = fw::program_directory();
  return folder.empty() ? "" : folder + "/" + name;
}

int spawn_program(const std::string& path, const std::vector<std::string>& arguments, const ChildInput& input,
                  pid_t* child) {
  *child = -1;
  if (path.empty()) return ENOENT;  // the suite's folder is not known: nothing of anywhere else
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input.stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, input.stdin_fd, STDIN_FILENO);
  if (input.stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, input.stdout_fd, STDOUT_FILENO);
  // The suite's commands ignore SIGPIPE for themselves (a step that stops
  // reading must not end the job); what they start gets it back as usual,
  // so that a pipe in an operator's own procedure ends quietly.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  *child = -1;
  int error = posix_spawn(child, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

pid_t start_program(const std::string& path, const std::vector<std::string>& arguments, const ChildInput& input,
                    std::string* problem) {
  if (path.empty()) {
    *problem =
        "the folder of the suite's own programs is not known (/proc/self/exe cannot be read; is /proc "
        "mounted?), and no program is taken from anywhere else";
    return -1;
  }
  pid_t child = -1;
  if (int error = spawn_program(path, arguments, input, &child); error != 0) {
    *problem = path + " could not be started: " + std::strerror(error);
    return -1;
  }
  return child;
}

namespace {

int exit_status_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 128;
}

// Ticks while the child runs, waking when it ends, at a signal, or after
// 100 ms, whichever comes first. Returns once the child has ended (it is
// left for waitpid to collect); false without a process descriptor.
bool tick_until_ended(pid_t child, const std::function<void()>& tick) {
  int child_fd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (child_fd < 0) return false;
  for (;;) {
    pollfd fds[2] = {{child_fd, POLLIN, 0}, {fw::process_signals::wake_fd(), POLLIN, 0}};
    int ready = poll(fds, 2, 100);
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;
    if (fds[1].revents != 0) fw::process_signals::drain();
    tick();
  }
  close(child_fd);
  return true;
}

}  // namespace

int wait_program(pid_t child, const std::function<void()>& tick) {
  if (tick && !tick_until_ended(child, tick)) {
    // An old kernel without process descriptors: the child is looked at on
    // the same timer.
    for (int status = 0;;) {
      pid_t done = waitpid(child, &status, WNOHANG);
      if (done == child) return exit_status_of(status);
      if (done < 0 && errno != EINTR) return 128;
      tick();
      poll(nullptr, 0, 100);
    }
  }
  int status = 0;
  for (;;) {
    pid_t done = waitpid(child, &status, 0);
    if (done == child) return exit_status_of(status);
    if (done < 0 && errno != EINTR) return 128;
  }
}

}  // namespace procedures
