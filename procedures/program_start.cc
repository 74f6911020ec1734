#include "procedures/program_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/main/installation.h"

extern char** environ;

namespace procedures {

std::string suite_program(const std::string& name) {
  // Never the current folder in its place: whoever can write there (a
  // folder of downloads, a diskette) would choose what runs.
  const std::string folder = fw::program_directory();
  return folder.empty() ? "" : folder + "/" + name;
}

pid_t start_program(const std::string& path, const std::vector<std::string>& arguments,
                    const ChildInput& input, std::string* problem) {
  if (path.empty()) {
    *problem = "the folder of the suite's own programs is not known (/proc/self/exe cannot be read; is /proc "
               "mounted?), and no program is taken from anywhere else";
    return -1;
  }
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
  pid_t child = -1;
  int error = posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    *problem = path + " could not be started: " + std::strerror(error);
    return -1;
  }
  return child;
}

int wait_program(pid_t child, const std::function<void()>& tick) {
  int status = 0;
  for (;;) {
    pid_t done = waitpid(child, &status, tick ? WNOHANG : 0);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return 128;
    if (done == 0) {
      tick();
      timespec pause{0, 100 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 128;
}

int run_batch_program(const std::string& name, const std::vector<std::string>& arguments,
                      std::string* problem, const std::function<void()>& tick) {
  int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) {
    *problem = std::string("/dev/null could not be opened: ") + std::strerror(errno);
    return -1;
  }
  pid_t child = start_program(suite_program(name), arguments, ChildInput{null_fd, null_fd}, problem);
  close(null_fd);
  if (child < 0) return -1;
  return wait_program(child, tick);
}

}  // namespace procedures
