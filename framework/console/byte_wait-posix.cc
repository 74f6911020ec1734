#include "framework/console/byte_wait-posix.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "framework/console/process_signals-posix.h"

namespace fw {

ByteWait wait_for_byte(int fd, char* byte) {
  for (;;) {
    // Checked first: its wake-up may have been drained by an earlier wait.
    if (process_signals::pending() != 0) return ByteWait::kSignal;
    // wake_fd() is -1, not watched, where nobody installed the handlers.
    pollfd fds[2] = {{fd, POLLIN, 0}, {process_signals::wake_fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) return ByteWait::kSignal;
      if (errno == EAGAIN) continue;
      return ByteWait::kEnded;
    }
    if (fds[1].revents != 0) {
      process_signals::drain();
      return ByteWait::kSignal;
    }
    if (fds[0].revents == 0) continue;
    const ssize_t count = read(fd, byte, 1);
    if (count == 1) return ByteWait::kByte;
    if (count < 0 && errno == EINTR) return ByteWait::kSignal;
    if (count < 0 && errno == EAGAIN) continue;
    return ByteWait::kEnded;
  }
}

}  // namespace fw
