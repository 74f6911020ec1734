#include "framework/main/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/console/terminal-posix.h"

namespace fw {

bool open_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, as the ones below it are open.
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0) return false;
    if (null_fd != fd) {
      const bool moved = dup2(null_fd, fd) == fd;
      close(null_fd);
      if (!moved) return false;
    }
  }
  return true;
}

int close_standard_output(std::string_view command, int status) {
  constexpr int kWriteErrorStatus = 1;
  errno = 0;
  const bool stdio_failed = std::ferror(stdout) != 0;
  const bool close_failed = std::fclose(stdout) != 0;
  int error = terminal::standard_output_error();
  if (error == 0 && !close_failed && !stdio_failed) return status;
  // A failed flush at the close leaves its own reason; a stdio error found
  // earlier has none left to tell.
  if (error == 0) error = close_failed && errno != 0 ? errno : EIO;
  std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(command.size()), command.data(),
               std::strerror(error));
  return status == 0 ? kWriteErrorStatus : status;
}

}  // namespace fw
