#include "framework/console/visible_text.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(VisibleText, ControlBytesAndBrokenUtf8ShowAsHexAndTheRestStands) {
  struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"SYSCB2", "SYSCB2"},
      {"", ""},
      {"C:\\DATA\\BIG.DAT <x>", "C:\\DATA\\BIG.DAT <x>"},
      {std::string("SYSCB2\0XYZ", 10), "SYSCB2<00>XYZ"},
      {"\x1b]0;title\x07", "<1B>]0;title<07>"},  // sets the window title
      {"\x1b[H\x1b[2J", "<1B>[H<1B>[2J"},        // clears the screen
      {"A\tB\r\nC\x7f", "A<09>B<0D><0A>C<7F>"},
      {"R\xc3\xa9sum\xc3\xa9", "R\xc3\xa9sum\xc3\xa9"},  // UTF-8 stands
      {"\xe2\x82\xac \xf0\x9f\x92\xbe", "\xe2\x82\xac \xf0\x9f\x92\xbe"},
      {"\xc2\x9b"
       "2J",
       "<C2><9B>2J"},                            // the one-byte CSI of UTF-8
      {"\x82\x9b", "<82><9B>"},                  // CP437 or Latin-1 bytes
      {"\xc3", "<C3>"},                          // cut short
      {"\xc0\xaf", "<C0><AF>"},                  // overlong
      {"\xed\xa0\x80", "<ED><A0><80>"},          // a surrogate
      {"\xf4\x90\x80\x80", "<F4><90><80><80>"},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(visible_text(c.text), c.shown) << c.shown;
}

TEST(VisibleText, ALongTextIsCutAtTheLimitNeverInsideACharacter) {
  struct {
    std::string text;
    size_t limit;
    std::string shown;
  } cases[] = {
      {"ABCDEF", 6, "ABCDEF"},
      {"ABCDEFG", 6, "ABCDEF... (7 bytes)"},
      {"ABCDE\xc3\xa9", 6, "ABCDE... (7 bytes)"},
      {"ABCDE\x1b", 5, "ABCDE... (6 bytes)"},
      {"\x1b\x1b\x1b", 2, "<1B><1B>... (3 bytes)"},  // the limit counts bytes of the text, not of what shows
  };
  for (const auto& c : cases) EXPECT_EQ(visible_text(c.text, c.limit), c.shown) << c.shown;

  const std::string megabyte(1 << 20, 'A');
  EXPECT_EQ(visible_text(megabyte), std::string(kVisibleTextLimit, 'A') + "... (1048576 bytes)");
}

}  // namespace
}  // namespace fw
