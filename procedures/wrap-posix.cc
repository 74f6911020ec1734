/*
 * Asks the terminal driver for its width once isatty has ruled out pipes and files, whose failing
 * ioctl would otherwise count as 80 columns.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "procedures/wrap.h"

namespace procedures {

int terminal_columns(int fd) {
  if (isatty(fd) != 1) return 0;
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kUnknownWidth;
  return size.ws_col;
}

}  // namespace procedures
