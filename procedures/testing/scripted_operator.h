// The operator of the tools' unit tests: the answers given in advance (the
// input ends after them, as a script's does), and what the tool says on
// its standard output and standard error kept for the test to read.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "procedures/operator.h"

namespace procedures::testing {

class ScriptedOperator {
 public:
  explicit ScriptedOperator(const std::string& answers, bool terminal = false)
      : in_(memory_file(answers)),
        out_(memory_file("")),
        err_(memory_file("")),
        input_(in_),
        output_(out_, err_, terminal) {}
  ~ScriptedOperator() {
    close(in_);
    close(out_);
    close(err_);
  }
  ScriptedOperator(const ScriptedOperator&) = delete;
  ScriptedOperator& operator=(const ScriptedOperator&) = delete;

  Operator& op() { return op_; }
  std::string out() const { return contents(out_); }
  std::string err() const { return contents(err_); }

 private:
  static int memory_file(const std::string& bytes) {
    int fd = memfd_create("operator", MFD_CLOEXEC);
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
    lseek(fd, 0, SEEK_SET);
    return fd;
  }
  static std::string contents(int fd) {
    std::string bytes;
    char block[4096];
    for (off_t at = 0;;) {
      ssize_t got = pread(fd, block, sizeof block, at);
      if (got <= 0) return bytes;
      bytes.append(block, static_cast<size_t>(got));
      at += got;
    }
  }

  int in_, out_, err_;
  OperatorInput input_;
  OperatorOutput output_;
  Operator op_{input_, output_};
};

}  // namespace procedures::testing
