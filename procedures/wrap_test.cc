/*
 * Runs wrap_words over a table of texts and widths and compares each result whole, line breaks and
 * kept blanks included.
 */
#include "procedures/wrap.h"

#include <gtest/gtest.h>

namespace procedures {
namespace {

// At width 20 the blank at index 20 is the cut, so the first line fills all 20 columns. In the
// last case only blanks follow the final cut, so "blanks" keeps its three and exceeds the width of
// 5.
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
  for (const auto& c : cases) EXPECT_EQ(wrap_words(c.text, c.columns), c.wrapped) << c.text << " at " << c.columns;
}

}  // namespace
}  // namespace procedures
