// The process console in line mode: console_probe runs with standard input,
// output and error on pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// Generous: a slow machine must never fail a test by the clock.
constexpr auto kPatience = std::chrono::seconds(30);

class Probe {
 public:
  // Standard input is a new pipe that type() writes to, or given_input.
  explicit Probe(const std::vector<std::string>& actions, int given_input = -1) {
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) ADD_FAILURE() << "pipe";
    pid_ = fork();
    if (pid_ == 0) {
      dup2(given_input >= 0 ? given_input : in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], given_input})
        if (fd > 2) close(fd);
      std::vector<char*> argv = {const_cast<char*>(CONSOLE_PROBE)};
      for (const std::string& action : actions) argv.push_back(const_cast<char*>(action.c_str()));
      argv.push_back(nullptr);
      execv(CONSOLE_PROBE, argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
  }

  ~Probe() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {input_, output_, error_})
      if (fd >= 0) close(fd);
  }

  void type(const std::string& bytes) { ASSERT_EQ(write(input_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void close_input() {
    close(input_);
    input_ = -1;
  }
  void close_output() {
    close(output_);
    output_ = -1;
  }
  void send(int signal_number) { kill(pid_, signal_number); }

  // Collects output until the text has appeared on standard error.
  bool wait_for_error_text(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (error_text_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !pump(100)) return error_text_.find(text) != std::string::npos;
    }
    return true;
  }

  // Collects everything up to the probe's end and returns its exit status
  // (128 + N when signal N killed it, -1 when it never ended).
  int wait_for_exit() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (pump(100)) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
    }
    for (;;) {
      int status = 0;
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) return -1;
      usleep(10000);
    }
  }

  const std::string& output() const { return output_text_; }
  const std::string& errors() const { return error_text_; }

 private:
  // Reads what is there within timeout; false once both outputs are closed.
  bool pump(int timeout_ms) {
    pollfd fds[2] = {{output_, POLLIN, 0}, {error_, POLLIN, 0}};
    if (output_ < 0 && error_ < 0) return false;
    if (poll(fds, 2, timeout_ms) <= 0) return true;
    read_from(&output_, &output_text_, fds[0].revents);
    read_from(&error_, &error_text_, fds[1].revents);
    return true;
  }
  static void read_from(int* fd, std::string* text, short revents) {
    if (*fd < 0 || revents == 0) return;
    char buffer[4096];
    ssize_t count = read(*fd, buffer, sizeof buffer);
    if (count > 0) {
      text->append(buffer, count);
    } else {
      close(*fd);
      *fd = -1;
    }
  }

  pid_t pid_ = -1;
  bool exited_ = false;
  int input_ = -1, output_ = -1, error_ = -1;
  std::string output_text_, error_text_;
};

const std::string kHaltRow24 = "          HALT EXIT #: 99        ";
const std::string kHaltRow25 = "          0 - CONTINUE   1 - SKIP   ";

// The reason line comes first, as host text; the answer adds nothing here.
TEST(LineConsole, PromptIsOnStandardErrorBeforeTheKeyIsAwaited) {
  Probe probe(
      {"prompt:INFILE1 is /tmp/b\xc3\xa4"
       "d: why|" +
           kHaltRow24 + "|" + kHaltRow25,
       "key", "clear-prompt:halt 99 answered 1 - SKIP"});
  ASSERT_TRUE(probe.wait_for_error_text("1 - SKIP\n")) << probe.errors();
  EXPECT_EQ(probe.output(), "waiting\n");
  probe.type("1");
  probe.close_input();
  EXPECT_EQ(probe.wait_for_exit(), 0);
  EXPECT_EQ(probe.errors(),
            "INFILE1 is /tmp/b\xc3\xa4"
            "d: why\n          HALT EXIT #: 99\n          0 - CONTINUE   1 - SKIP\n");
  EXPECT_EQ(probe.output(), "waiting\nkey Char 1\ndone\n");
}

TEST(LineConsole, ScreenIsShownWholeAtTheNextWaitAndEchoShowsNothing) {
  Probe probe({"screen:sample", "echo:typed", "prompt:" + kHaltRow24 + "|" + kHaltRow25, "key"});
  probe.close_input();
  EXPECT_EQ(probe.wait_for_exit(), 0);
  std::string expected = "HELLO" + std::string(70, ' ') + "RIGHT\n";
  for (int row = 2; row <= 24; ++row) expected += row == 10 ? std::string(29, ' ') + "WORLD\n" : "\n";
  expected += "LAST\n";  // row 12's field is non-display
  expected += "          HALT EXIT #: 99\n          0 - CONTINUE   1 - SKIP\n";
  EXPECT_EQ(probe.errors(), expected);
}

TEST(LineConsole, EndOfInputComesAtEveryReadAfterTheLastKey) {
  Probe probe({"keys", "key", "key"});
  probe.type("ab\r\n");
  probe.close_input();
  EXPECT_EQ(probe.wait_for_exit(), 0);
  EXPECT_EQ(probe.output(),
            "key Char a\nkey Char b\nkey Enter\nkey EndOfInput\n"
            "waiting\nkey EndOfInput\nwaiting\nkey EndOfInput\ndone\n");
}

TEST(LineConsole, AttentionIsTakenOutAndTheOtherKeysStayInOrder) {
  Probe probe({"keys", "attention", "attention"});
  probe.type("a\x1bOPb\x1b[11~\x1bOP\t\x04");
  probe.close_input();
  EXPECT_EQ(probe.wait_for_exit(), 0);
  EXPECT_EQ(probe.output(),
            // A press ends a wait once; two presses in a row end one wait.
            "key Char a\nkey Attention\nkey Char b\nkey Attention\nkey FieldAdvance\nkey EndOfKeyboard\n"
            "key EndOfInput\n"
            "attention yes\nattention no\n"  // three presses, one request
            "done\n");
}

// A pipe's keys are read at the key waits and no further: the attention key
// counts when a wait reaches it, so a script means one thing however its
// bytes arrive, and presses in a row count once.
TEST(LineConsole, AttentionFromAPipeCountsWhenAWaitReachesIt) {
  Probe probe({"key", "attention", "key", "attention", "key", "attention", "key", "attention", "key", "attention"});
  probe.type("a\x1bOPb\x1bOP\x1b[11~c");
  probe.close_input();
  EXPECT_EQ(probe.wait_for_exit(), 0);
  EXPECT_EQ(probe.output(),
            "waiting\nkey Char a\nattention no\n"
            "waiting\nkey Attention\nattention yes\n"
            "waiting\nkey Char b\nattention no\n"
            "waiting\nkey Attention\nattention yes\n"
            "waiting\nkey Char c\nattention no\ndone\n");
}

// A script may hold the keys of several programs, written at once: each
// takes its own keys and leaves the rest where they are.
TEST(LineConsole, LeavesTheBytesAfterItsLastKeyInThePipe) {
  int script[2];
  ASSERT_EQ(pipe(script), 0);
  const std::string bytes = "xy\x1bOPz\rNEXT";
  ASSERT_EQ(write(script[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  {
    Probe first({"key", "key"}, script[0]);
    EXPECT_EQ(first.wait_for_exit(), 0);
    EXPECT_EQ(first.output(), "waiting\nkey Char x\nwaiting\nkey Char y\ndone\n");
  }
  {
    Probe second({"key", "key", "key", "attention"}, script[0]);
    EXPECT_EQ(second.wait_for_exit(), 0);
    EXPECT_EQ(second.output(),
              "waiting\nkey Attention\nwaiting\nkey Char z\nwaiting\nkey Enter\nattention yes\ndone\n");
  }
  close(script[1]);
  char rest[16];
  EXPECT_EQ(std::string(rest, std::max<ssize_t>(0, read(script[0], rest, sizeof rest))), "NEXT");
  close(script[0]);
}

TEST(LineConsole, TerminatingSignalWhileWaitingInterruptsTheRead) {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    Probe probe({"prompt:|WAITING", "key", "key"});
    ASSERT_TRUE(probe.wait_for_error_text("WAITING\n"));
    probe.send(signal_number);
    EXPECT_EQ(probe.wait_for_exit(), 4);
    EXPECT_EQ(probe.output(), "waiting\ninterrupted " + std::to_string(signal_number) + "\n");
  }
}

TEST(LineConsole, PendingSignalInterruptsTheNextReadEvenWithKeysQueued) {
  // The keys are in the pipe before the probe starts: typed afterwards they
  // could meet a probe that has already ended.
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  ASSERT_EQ(write(keys[1], "xyz", 3), 3);
  close(keys[1]);
  Probe probe({"pending", "raise:15", "pending", "key"}, keys[0]);
  close(keys[0]);
  EXPECT_EQ(probe.wait_for_exit(), 4);
  EXPECT_EQ(probe.output(), "pending 0\npending 15\nwaiting\ninterrupted 15\n");
}

TEST(LineConsole, PrintWritesToStandardOutputAsItStandsAndBellWritesNothingThere) {
  Probe probe({"print:\\r\\n", "bell", "print:? syntax error in command line"});
  probe.close_input();
  EXPECT_EQ(probe.wait_for_exit(), 0);
  EXPECT_EQ(probe.output(), "\r\n? syntax error in command linedone\n");
}

TEST(LineConsole, ClosedStandardOutputIsNoDeath) {
  Probe probe({"key", "print:lost", "print:lost again"});
  probe.close_output();
  probe.type("x");
  probe.close_input();
  EXPECT_EQ(probe.wait_for_exit(), 0);  // not killed by SIGPIPE
}

TEST(LineConsole, EndsWithoutWaitingForInputThatNeverComes) {
  Probe probe({"print:bye"});
  // Standard input stays open: nothing may wait for its end.
  EXPECT_EQ(probe.wait_for_exit(), 0);
  EXPECT_EQ(probe.output(), "byedone\n");
}

}  // namespace
