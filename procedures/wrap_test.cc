/*
 * Checks wrap_words on fixed texts and terminal_columns on real descriptors. A pseudo-terminal
 * stands for the operator's screen, so its width can be set at will, and a pipe stands for
 * redirected output.
 */
#include "procedures/wrap.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace procedures {
namespace {

TEST(WrapWords, BreaksAtBlanksNeverInsideAWord) {
  struct {
    const char* text;
    int columns;
    const char* wrapped;
  } cases[] = {
      {"Insert diskette 2 of 6 in drive A:", 0, "Insert diskette 2 of 6 in drive A:"},
      {"Insert diskette 2 of 6 in drive A:", 34, "Insert diskette 2 of 6 in drive A:"},
      {"Insert diskette 2 of 6 in drive A:", 20, "Insert diskette 2 of\n6 in drive A:"},
      {"BIG.DAT rebuilt: 9999872 bytes, checksum matches", 24, "BIG.DAT rebuilt: 9999872\nbytes, checksum matches"},
      {"a 1234567890123 b", 5, "a\n1234567890123\nb"},
      {"/a/very/long/path/with/no/blank", 10, "/a/very/long/path/with/no/blank"},
      {"two  blanks stay", 80, "two  blanks stay"},
      {"first line\nsecond line here", 11, "first line\nsecond line\nhere"},
      {"ends in blanks   ", 5, "ends\nin\nblanks   "},
  };
  // At 20 the blank after "of" has index 20, just past a full line of 20 characters, so the break
  // falls there. In "ends in blanks" at 5, the last word is already too long and only blanks
  // follow it, so it keeps them and no empty line is added.
  for (const auto& c : cases) EXPECT_EQ(wrap_words(c.text, c.columns), c.wrapped) << c.text << " at " << c.columns;
}

// A new pseudo-terminal tells no width until one is set, as some terminal
// programs and serial lines never do: the PC screen's 80 columns then. A
// pipe, where a log goes, is never broken.
TEST(TerminalColumns, TheTerminalsWidthElse80AndNoneForAPipe) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal. grantpt and
  // unlockpt must come before the other side is opened.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  winsize size{};
  // A size of all zeros makes the ioctl succeed with no columns, the case that must give
  // kUnknownWidth.
  ASSERT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
  EXPECT_EQ(terminal_columns(terminal), 80);
  size.ws_col = 132;
  ASSERT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
  EXPECT_EQ(terminal_columns(terminal), 132);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(terminal_columns(ends[1]), 0);
  for (int fd : {terminal, master, ends[0], ends[1]}) close(fd);
}

}  // namespace
}  // namespace procedures
