#include <unistd.h>

#include <cerrno>

#include "framework/console/terminal-posix.h"
#include "procedures/operator.h"

namespace procedures {

static_assert(kStandardInput == STDIN_FILENO && kStandardOutput == STDOUT_FILENO && kStandardError == STDERR_FILENO);

void write_whole(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // Kept for the check of standard output at the end of the run.
      fw::terminal::note_write_failure(fd, put < 0 ? errno : EIO);
      return;
    }
    text.remove_prefix(static_cast<size_t>(put));
  }
}

OperatorOutput::OperatorOutput()
    : OperatorOutput(kStandardOutput, kStandardError, fw::terminal::is_terminal(kStandardOutput)) {}

}  // namespace procedures
