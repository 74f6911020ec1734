/*
 * Checks that KeyDecoder turns the bytes of a terminal into the right keys, however those bytes
 * are split across reads. A table pairs byte strings with the keys expected; it is decoded in one
 * go, byte by byte, and joined into one long stream. Bytes go in through feed, and next is then
 * called until it returns false. Its second argument tells whether more bytes may follow: with
 * true an unfinished sequence is held back, with false it comes out as an unknown key. The
 * remaining tests make these calls step by step, to see the state between them.
 */
#include "framework/console/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace fw {

// GoogleTest finds this by the namespace of Key when a comparison fails, so it has to stay in fw
// itself; inside the unnamed namespace it would not be found.
void PrintTo(const Key& key, std::ostream* out) {
  *out << key_code_name(key.code);
  if (key.code == KeyCode::kChar) *out << " '" << key.ch << "'";
}

namespace {

using Keys = std::vector<Key>;

Key K(KeyCode code) { return Key{code}; }

// Feeds the bytes in one go, as one read would bring them, then says no
// more will come.
Keys decode_whole(const std::string& bytes) {
  KeyDecoder decoder;
  Keys keys;
  Key key;
  // All bytes are in the decoder before the first key is taken out, so it must hold many keys'
  // bytes at once: in the one-stream test, nearly the whole table.
  for (char c : bytes) decoder.feed(c);
  while (decoder.next(&key, true)) keys.push_back(key);
  while (decoder.next(&key, false)) keys.push_back(key);
  return keys;
}

// Feeds one byte per read, taking out keys after each.
Keys decode_bytewise(const std::string& bytes) {
  KeyDecoder decoder;
  Keys keys;
  Key key;
  for (char c : bytes) {
    // Taking keys out after each byte shows a key given too early. For "\x1b[A" next must return
    // false after ESC and after the bracket, and give kUp only at the A.
    decoder.feed(c);
    while (decoder.next(&key, true)) keys.push_back(key);
  }
  while (decoder.next(&key, false)) keys.push_back(key);
  return keys;
}

struct Case {
  // Shown when the case fails, but also a switch: a name that contains "at end" keeps the case out
  // of the one-stream test.
  const char* name;
  // A std::string, since a case may hold a zero byte; such a case must give its length, as
  // "control bytes" does, or the literal would end at the zero.
  std::string bytes;
  Keys keys;
};

// Built at the first call and shared by the tests. A hex escape takes in every hex digit after it,
// so a new case with ESC before a digit or a letter from a to f needs its literal split in two. In
// "runaway parameters" the 32 bytes cut off are ESC, the bracket and 30 of the 33 ones, which
// leaves three ones and the A as keys. Only an LF straight after a CR is swallowed, hence one
// Enter for CR LF but two for LF CR.
const std::vector<Case>& key_table() {
  // clang-format off
  static const std::vector<Case> cases = {
      {"letter", "a", {Key::Char('a')}},
      {"blank", " ", {Key::Char(' ')}},
      {"tilde", "~", {Key::Char('~')}},
      {"digits", "19", {Key::Char('1'), Key::Char('9')}},
      {"carriage return", "\r", {K(KeyCode::kEnter)}},
      {"line feed", "\n", {K(KeyCode::kEnter)}},
      {"tab", "\t", {K(KeyCode::kFieldAdvance)}},
      {"back tab", "\x1b[Z", {K(KeyCode::kFieldBack)}},
      {"up", "\x1b[A", {K(KeyCode::kUp)}},
      {"down", "\x1b[B", {K(KeyCode::kDown)}},
      {"right", "\x1b[C", {K(KeyCode::kRight)}},
      {"left", "\x1b[D", {K(KeyCode::kLeft)}},
      {"up application", "\x1bOA", {K(KeyCode::kUp)}},
      {"down application", "\x1bOB", {K(KeyCode::kDown)}},
      {"right application", "\x1bOC", {K(KeyCode::kRight)}},
      {"left application", "\x1bOD", {K(KeyCode::kLeft)}},
      {"F1 vt100", "\x1bOP", {K(KeyCode::kAttention)}},
      {"F1 vt220", "\x1b[11~", {K(KeyCode::kAttention)}},
      {"F1 linux console", "\x1b[[A", {K(KeyCode::kAttention)}},
      {"ctrl-d", "\x04", {K(KeyCode::kEndOfKeyboard)}},
      {"del", "\x7f", {K(KeyCode::kBackspace)}},
      {"backspace", "\x08", {K(KeyCode::kBackspace)}},
      {"ctrl-a", "\x01", {K(KeyCode::kCommand)}},
      {"ctrl-e", "\x05", {K(KeyCode::kFieldExit)}},
      {"keypad enter", "\x1bOM", {K(KeyCode::kFieldExit)}},
      {"ctrl-p", "\x10", {K(KeyCode::kFieldPlus)}},
      {"keypad plus", "\x1bOk", {K(KeyCode::kFieldPlus)}},
      {"ctrl-n", "\x0e", {K(KeyCode::kFieldMinus)}},
      {"keypad minus", "\x1bOm", {K(KeyCode::kFieldMinus)}},
      {"keypad digits", "\x1bOp\x1bOq\x1bOy", {Key::Char('0'), Key::Char('1'), Key::Char('9')}},
      {"keypad signs", "\x1bOn\x1bOl\x1bOj\x1bOo", {Key::Char('.'), Key::Char(','), Key::Char('*'), Key::Char('/')}},
      {"F2 vt100", "\x1bOQ", {K(KeyCode::kHelp)}},
      {"F2 vt220", "\x1b[12~", {K(KeyCode::kHelp)}},
      {"F2 linux console", "\x1b[[B", {K(KeyCode::kHelp)}},
      {"home csi", "\x1b[H", {K(KeyCode::kHome)}},
      {"home ss3", "\x1bOH", {K(KeyCode::kHome)}},
      {"home vt220", "\x1b[1~", {K(KeyCode::kHome)}},
      {"home rxvt", "\x1b[7~", {K(KeyCode::kHome)}},
      {"end csi", "\x1b[F", {K(KeyCode::kEnd)}},
      {"end ss3", "\x1bOF", {K(KeyCode::kEnd)}},
      {"end vt220", "\x1b[4~", {K(KeyCode::kEnd)}},
      {"end rxvt", "\x1b[8~", {K(KeyCode::kEnd)}},
      {"page down", "\x1b[6~", {K(KeyCode::kRollUp)}},
      {"page up", "\x1b[5~", {K(KeyCode::kRollDown)}},
      {"ctrl-o", "\x0f", {K(KeyCode::kPrintHost)}},
      {"ctrl-l", "\x0c", {K(KeyCode::kClear)}},
      {"insert", "\x1b[2~", {K(KeyCode::kInsert)}},
      {"delete", "\x1b[3~", {K(KeyCode::kDelete)}},
      {"ctrl-k", "\x0b", {K(KeyCode::kEraseToEnd)}},
      // Sequences that mean nothing here are one key each, wholly consumed.
      {"ctrl-up", "\x1b[1;5A", {K(KeyCode::kUnknown)}},
      {"shift-F1", "\x1b[1;2P", {K(KeyCode::kUnknown)}},
      {"F5", "\x1b[15~", {K(KeyCode::kUnknown)}},
      {"F5 linux console", "\x1b[[E", {K(KeyCode::kUnknown)}},
      {"csi with intermediate", "\x1b[ q", {K(KeyCode::kUnknown)}},
      {"ss3 unknown", "\x1bOz", {K(KeyCode::kUnknown)}},
      {"ss3 modified F1", "\x1bO2P", {K(KeyCode::kUnknown)}},
      {"alt-x", "\x1bx", {K(KeyCode::kUnknown)}},
      {"csi then char", "\x1b[99~x", {K(KeyCode::kUnknown), Key::Char('x')}},
      {"control bytes", std::string("\x00\x02\x03\x1c\x1f", 5),
       {K(KeyCode::kUnknown), K(KeyCode::kUnknown), K(KeyCode::kUnknown), K(KeyCode::kUnknown),
        K(KeyCode::kUnknown)}},
      {"high bytes", "\x80\xe9\xff", {K(KeyCode::kUnknown), K(KeyCode::kUnknown), K(KeyCode::kUnknown)}},
      // A byte that cannot be part of a sequence breaks it off and counts
      // on its own.
      {"csi broken by cr", "\x1b[1\r", {K(KeyCode::kUnknown), K(KeyCode::kEnter)}},
      {"ss3 broken by tab", "\x1bO\t", {K(KeyCode::kUnknown), K(KeyCode::kFieldAdvance)}},
      {"csi broken by high byte", "\x1b[2\xc3", {K(KeyCode::kUnknown), K(KeyCode::kUnknown)}},
      {"esc before control", "\x1b\r", {K(KeyCode::kUnknown), K(KeyCode::kEnter)}},
      {"esc before sequence", "\x1b\x1b[A", {K(KeyCode::kUnknown), K(KeyCode::kUp)}},
      // A runaway sequence is cut off after 32 bytes; the rest are keys.
      {"runaway parameters", "\x1b[" + std::string(33, '1') + "A",
       {K(KeyCode::kUnknown), Key::Char('1'), Key::Char('1'), Key::Char('1'), Key::Char('A')}},
      // Whatever is left unfinished at the end is one unknown key.
      {"lone esc at end", "a\x1b", {Key::Char('a'), K(KeyCode::kUnknown)}},
      {"unfinished csi at end", "\x1b[1", {K(KeyCode::kUnknown)}},
      {"unfinished ss3 at end", "\x1bO", {K(KeyCode::kUnknown)}},
      {"unfinished linux key at end", "\x1b[[", {K(KeyCode::kUnknown)}},
      // Line ends.
      {"cr lf once", "\r\n", {K(KeyCode::kEnter)}},
      {"cr cr lf", "\r\r\n", {K(KeyCode::kEnter), K(KeyCode::kEnter)}},
      {"lf lf", "\n\n", {K(KeyCode::kEnter), K(KeyCode::kEnter)}},
      {"lf cr", "\n\r", {K(KeyCode::kEnter), K(KeyCode::kEnter)}},
      {"cr char lf", "\ra\n", {K(KeyCode::kEnter), Key::Char('a'), K(KeyCode::kEnter)}},
      {"typed line", "ab\tc\r\n\x04",
       {Key::Char('a'), Key::Char('b'), K(KeyCode::kFieldAdvance), Key::Char('c'), K(KeyCode::kEnter),
        K(KeyCode::kEndOfKeyboard)}},
  };
  // clang-format on
  return cases;
}

TEST(KeyDecoder, DecodesEveryKeyOfTheTable) {
  // EXPECT rather than ASSERT, so one failing case does not hide those after it.
  for (const Case& c : key_table()) EXPECT_EQ(decode_whole(c.bytes), c.keys) << c.name;
}

// The "at end" cases belong here too: "\x1b[1" gives nothing after any of its three bytes, and one
// unknown key when the last loop says that no more will come.
TEST(KeyDecoder, SequencesSplitAcrossReadsGiveTheSameKeys) {
  for (const Case& c : key_table()) EXPECT_EQ(decode_bytewise(c.bytes), c.keys) << c.name;
}

// Shows that nothing one case leaves in the decoder changes the keys of the next.
TEST(KeyDecoder, EveryKeyOfTheTableInOneStream) {
  std::string stream;
  Keys expected;
  for (const Case& c : key_table()) {
    // Unfinished sequences only stay unfinished at the very end.
    if (std::string(c.name).find("at end") != std::string::npos) continue;
    // A separator keeps CR of one case and LF of the next apart.
    stream += c.bytes + ".";
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
    // The separator is expected as a key of its own, so a case that swallows the byte after it
    // fails as well.
    expected.push_back(Key::Char('.'));
  }
  EXPECT_EQ(decode_whole(stream), expected);
  EXPECT_EQ(decode_bytewise(stream), expected);
}

TEST(KeyDecoder, IncompleteSequenceWaitsWhileMoreMayCome) {
  // Each start is a true prefix of its whole, and each whole is a form of F1, so one expected key
  // serves for all.
  const struct {
    std::string start, whole;
  } cases[] = {{"\x1b", "\x1bOP"},     {"\x1bO", "\x1bOP"},     {"\x1b[", "\x1b[11~"},
               {"\x1b[1", "\x1b[11~"}, {"\x1b[11", "\x1b[11~"}, {"\x1b[[", "\x1b[[A"}};
  for (const auto& c : cases) {
    KeyDecoder decoder;
    for (char byte : c.start) decoder.feed(byte);
    Key key;
    // substr(1) leaves out the ESC, so that a failure message does not send a control sequence to
    // the terminal.
    EXPECT_FALSE(decoder.next(&key, true)) << c.whole.substr(1);
    // The keyboard watcher relies on this answer to choose its short wait for the rest of a
    // sequence.
    EXPECT_TRUE(decoder.has_pending());
    // The rest arrives: the whole sequence is F1, never a lone ESC.
    for (char byte : c.whole.substr(c.start.size())) decoder.feed(byte);
    ASSERT_TRUE(decoder.next(&key, true)) << c.whole.substr(1);
    EXPECT_EQ(key, K(KeyCode::kAttention)) << c.whole.substr(1);
    EXPECT_FALSE(decoder.has_pending());
  }
}

TEST(KeyDecoder, LoneEscapeIsUnknownOnceNothingMoreComes) {
  KeyDecoder decoder;
  decoder.feed('\x1b');
  Key key;
  // A refusal must leave the ESC in the decoder, for the next call turns that same byte into a
  // key.
  EXPECT_FALSE(decoder.next(&key, true));
  ASSERT_TRUE(decoder.next(&key, false));
  EXPECT_EQ(key, K(KeyCode::kUnknown));
  EXPECT_FALSE(decoder.has_pending());
  // Once empty, the decoder must return false here too, or the loops that drain it would never
  // end.
  EXPECT_FALSE(decoder.next(&key, false));
}

TEST(KeyDecoder, LineFeedInTheReadAfterCarriageReturnCountsOnce) {
  KeyDecoder decoder;
  Key key;
  decoder.feed('\r');
  // Enter comes out at once even though an LF may follow; the decoder has to remember the CR after
  // giving the key.
  ASSERT_TRUE(decoder.next(&key, true));
  EXPECT_EQ(key, K(KeyCode::kEnter));
  EXPECT_FALSE(decoder.next(&key, true));
  decoder.feed('\n');
  decoder.feed('x');
  // The LF is dropped without a key of its own, so the first key after it is the x.
  ASSERT_TRUE(decoder.next(&key, true));
  EXPECT_EQ(key, Key::Char('x'));
  // The x came in between, so this LF no longer belongs to the CR and is an Enter.
  decoder.feed('\n');
  ASSERT_TRUE(decoder.next(&key, true));
  EXPECT_EQ(key, K(KeyCode::kEnter));
}

TEST(KeyDecoder, EveryByteValueGivesOneKeyAndIsConsumed) {
  for (int byte = 0; byte < 256; ++byte) {
    // ESC alone starts a sequence, so next would return false while more may come.
    if (byte == 0x1b) continue;
    KeyDecoder decoder;
    // Where char is signed, values from 128 up become negative here, and the decoder must still
    // take them as high bytes.
    decoder.feed(static_cast<char>(byte));
    Key key;
    ASSERT_TRUE(decoder.next(&key, true)) << byte;
    EXPECT_FALSE(decoder.has_pending()) << byte;
    // 0x7f lies just outside the range: it is Backspace in the table.
    const bool printable = byte >= 0x20 && byte <= 0x7e;
    EXPECT_EQ(key.code == KeyCode::kChar, printable) << byte;
    if (printable) {
      EXPECT_EQ(key.ch, static_cast<char>(byte));
    }
    // No high byte waits for another: 0xc3 does not begin a UTF-8 character, and 0x9b, the
    // one-byte form of ESC and bracket, begins no sequence.
    if (byte >= 0x80) {
      EXPECT_EQ(key.code, KeyCode::kUnknown) << byte;
    }
  }
}

}  // namespace
}  // namespace fw
