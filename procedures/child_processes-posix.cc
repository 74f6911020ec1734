#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "framework/console/process_signals-posix.h"
#include "framework/files/file_system-posix.h"
#include "framework/main/installation.h"
#include "procedures/child_processes.h"

extern char** environ;

namespace procedures {

namespace {

constexpr char kEndOfKeys = '\x04';

// A process descriptor of the child, readable once it has ended, so that
// one poll waits for its end beside the signals; -1 on an old kernel.
class ChildDescriptor {
 public:
  explicit ChildDescriptor(pid_t child) : fd_(static_cast<int>(syscall(SYS_pidfd_open, child, 0))) {}
  ~ChildDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  ChildDescriptor(const ChildDescriptor&) = delete;
  ChildDescriptor& operator=(const ChildDescriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The child's standard input and output as its streams say: the null
// device opened for it is closed when this goes.
class Streams {
 public:
  Streams(ChildStreams streams, int stdin_fd) : stdin_fd_(stdin_fd) {
    if (streams == ChildStreams::kNullDevice) {
      null_fd_ = open("/dev/null", O_RDWR | O_CLOEXEC);
      stdin_fd_ = stdout_fd_ = null_fd_;
    } else if (streams == ChildStreams::kOutputOnError) {
      stdout_fd_ = STDERR_FILENO;
    }
  }
  ~Streams() {
    if (null_fd_ >= 0) close(null_fd_);
  }
  Streams(const Streams&) = delete;
  Streams& operator=(const Streams&) = delete;
  bool opened(ChildStreams streams) const { return streams != ChildStreams::kNullDevice || null_fd_ >= 0; }
  int stdin_fd() const { return stdin_fd_; }
  int stdout_fd() const { return stdout_fd_; }

 private:
  int null_fd_ = -1;
  int stdin_fd_ = -1;   // -1: inherited
  int stdout_fd_ = -1;  // -1: inherited
};

// Starts `path`: 0 with *child set, or the host's errno when it could not
// start (ENOENT for an empty `path`).
int spawn(const std::string& path, const std::vector<std::string>& arguments, const Streams& streams, pid_t* child) {
  *child = -1;
  if (path.empty()) return ENOENT;  // the suite's folder is not known: nothing of anywhere else
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (streams.stdin_fd() >= 0) posix_spawn_file_actions_adddup2(&actions, streams.stdin_fd(), STDIN_FILENO);
  if (streams.stdout_fd() >= 0) posix_spawn_file_actions_adddup2(&actions, streams.stdout_fd(), STDOUT_FILENO);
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
  int error = posix_spawn(child, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

int exit_status_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 128;
}

// Ctrl-C from a terminal reaches this process and its child alike; a
// signal sent to this process alone (kill, a closed terminal) is handed on,
// once, so that the child ends as it would at Ctrl-C, saying so, and this
// process waits for it.
class SignalForwarder {
 public:
  SignalForwarder(pid_t child, bool on) : child_(child), forwarded_(!on) {}
  void operator()() {
    int signal_number = fw::process_signals::pending();
    if (signal_number == 0 || forwarded_) return;
    kill(child_, signal_number);
    forwarded_ = true;
  }

 private:
  pid_t child_;
  bool forwarded_;
};

// True once the child has ended; it is left for waitpid to collect.
bool has_ended(pid_t child) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

// Ticks while the child runs, waking when it ends, at a signal, or after
// 100 ms, whichever comes first. Returns once the child has ended (it is
// left for waitpid to collect); false without a process descriptor.
bool tick_until_ended(pid_t child, const Tick& tick) {
  ChildDescriptor child_fd(child);
  if (child_fd.fd() < 0) return false;
  for (;;) {
    pollfd fds[2] = {{child_fd.fd(), POLLIN, 0}, {fw::process_signals::wake_fd(), POLLIN, 0}};
    int ready = poll(fds, 2, 100);
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;
    if (fds[1].revents != 0) fw::process_signals::drain();
    tick();
  }
  return true;
}

// Waits for the child and returns its exit status, ticking meanwhile when
// `tick` is given.
int wait_for(pid_t child, const Tick& tick) {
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
  // The step's end for reading, ours for writing without waiting.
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

// This process's input handed to one step through a pipe, until the step
// ends. One poll waits for all that can happen: the step's end, a signal,
// room in the pipe for the bytes read and not yet handed, or more input
// once those are handed. The input is read only when the pipe has taken
// all before, so the bytes a step leaves are those still in the pipe and
// those not yet put into it.
class HandOver {
 public:
  HandOver(pid_t child, Pipe& pipe, std::string carried, bool input_ended)
      : child_(child),
        child_fd_(child),
        pipe_(pipe),
        forward_(child, true),
        pending_(std::move(carried)),
        input_ended_(input_ended) {
    if (input_ended_) give_end_of_keys();
  }

  void until_the_step_ends() {
    for (;;) {
      if (pending_.empty() && input_ended_) pipe_.close_write_end();
      forward_();
      if (!wait_and_move()) return;
    }
  }

  bool input_ended() const { return input_ended_; }

  // Once the step has ended, with `left` the bytes it left in the pipe:
  // whether it took the end of its keys, and the input that no step has
  // taken yet.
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
    fds[count++] = {child_fd_.fd(), POLLIN, 0};
    fds[count++] = {fw::process_signals::wake_fd(), POLLIN, 0};
    const bool putting = !pending_.empty() && pipe_.write_end >= 0;
    const bool reading = pending_.empty() && !input_ended_;
    if (putting) fds[count++] = {pipe_.write_end, POLLOUT, 0};
    if (reading) fds[count++] = {STDIN_FILENO, POLLIN, 0};
    // Without a process descriptor (an old kernel) the step is looked at
    // every 50 ms instead.
    if (poll(fds, count, child_fd_.fd() >= 0 ? -1 : 50) < 0) return errno == EINTR;
    if (fds[0].revents != 0 || (child_fd_.fd() < 0 && has_ended(child_))) return false;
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
  const ChildDescriptor child_fd_;
  Pipe& pipe_;
  SignalForwarder forward_;
  std::string pending_;  // read from the input, not yet put into the pipe
  std::string handed_;   // every byte put into the pipe, in order
  bool input_ended_;
  bool end_given_ = false;
};

class PosixChildProcesses : public ChildProcesses {
 public:
  std::string suite_program(const std::string& name) override {
    // Never the current folder in its place: whoever can write there (a
    // folder of downloads, a diskette) would choose what runs.
    const std::string folder = fw::program_directory();
    return folder.empty() ? "" : folder + "/" + name;
  }

  fw::FsStatus run(const std::string& path, const std::vector<std::string>& arguments, ChildStreams streams,
                   const Tick& tick, bool hand_on_signals, int* exit_status) override {
    Streams ends(streams, -1);
    if (!ends.opened(streams)) return fw::status_from_errno(errno);
    pid_t child = -1;
    if (int error = spawn(path, arguments, ends, &child); error != 0)
      return fw::FsStatus::failure(fw::dos::kFileNotFound, error);
    if (!hand_on_signals) {
      *exit_status = wait_for(child, tick);
    } else {
      SignalForwarder forward(child, true);
      *exit_status = wait_for(child, [&] {
        forward();
        if (tick) tick();
      });
    }
    return fw::FsStatus::success();
  }

  fw::FsStatus run_handing_on(const std::string& path, const std::vector<std::string>& arguments, HandedInput* input,
                              ChildEnd* end) override {
    Pipe pipe;
    if (!pipe.open()) return fw::FsStatus::failure(fw::dos::kTooManyOpenFiles, errno);
    Streams ends(ChildStreams::kOutputOnError, pipe.read_end);
    pid_t child = -1;
    if (int error = spawn(path, arguments, ends, &child); error != 0)
      return fw::FsStatus::failure(fw::dos::kFileNotFound, error);
    HandOver hand_over(child, pipe, std::move(input->carried), input->ended);
    input->carried.clear();
    hand_over.until_the_step_ends();
    input->ended = hand_over.input_ended();

    end->status = wait_for(child, {});
    pipe.close_write_end();
    const std::string left = drain(pipe.read_end);
    end->keys_ran_out = hand_over.took_the_end_of_keys(left);
    input->carried = hand_over.not_taken(left);
    return fw::FsStatus::success();
  }

  bool input_is_terminal() override { return isatty(STDIN_FILENO) == 1; }
};

}  // namespace

std::unique_ptr<ChildProcesses> make_posix_child_processes() { return std::make_unique<PosixChildProcesses>(); }

}  // namespace procedures
