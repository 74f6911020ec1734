#include "framework/console/byte_wait-posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "framework/console/key.h"
#include "framework/console/process_signals-posix.h"
#include "framework/console/stream_keys-posix.h"

namespace fw {
namespace {

// A pipe holding `bytes`, its write end closed when `ended`.
struct HeldPipe {
  int ends[2] = {-1, -1};
  HeldPipe(const std::string& bytes, bool ended) {
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (ended) close_write_end();
  }
  ~HeldPipe() {
    close(ends[0]);
    close_write_end();
  }
  void close_write_end() {
    if (ends[1] >= 0) close(ends[1]);
    ends[1] = -1;
  }
  // What the next reader of the pipe gets.
  std::string rest() const {
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::string left;
    char buffer[256];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) left.append(buffer, static_cast<size_t>(got));
    return left;
  }
};

TEST(ByteWait, TakesOneByteAndLeavesTheRestToTheNextReader) {
  HeldPipe input("AB\r\n", false);
  char byte = 0;
  ASSERT_EQ(wait_for_byte(input.ends[0], &byte), ByteWait::kByte);
  EXPECT_EQ(byte, 'A');
  EXPECT_EQ(input.rest(), "B\r\n");

  HeldPipe ended("", true);
  EXPECT_EQ(wait_for_byte(ended.ends[0], &byte), ByteWait::kEnded);
  const int closed = dup(ended.ends[0]);
  close(closed);
  EXPECT_EQ(wait_for_byte(closed, &byte), ByteWait::kEnded) << "a closed descriptor";
}

TEST(ByteWait, ASignalEndsTheWaitAndLeavesTheByteBesideIt) {
  process_signals::install();
  HeldPipe input("X", false);
  raise(SIGWINCH);  // a new window size: told, and nothing ends
  char byte = 0;
  EXPECT_EQ(wait_for_byte(input.ends[0], &byte), ByteWait::kSignal);
  EXPECT_TRUE(process_signals::take_resize());
  ASSERT_EQ(wait_for_byte(input.ends[0], &byte), ByteWait::kByte);
  EXPECT_EQ(byte, 'X');
}

// The keys of a script end where the program's keys end: the rest of the
// stream, an escape sequence's bytes after its key among them, stays.
TEST(ByteWait, StreamKeysTakeNoByteAfterTheKeysTaken) {
  struct {
    std::string bytes;
    int keys;
    std::string rest;
  } cases[] = {
      {"ab\rNEXT\r", 3, "NEXT\r"},
      {"\x1b[A"
       "rest",
       1, "rest"},         // cursor up, then the next program's
      {"a\r\n", 2, "\n"},  // the LF of CR LF is the next reader's
  };
  for (const auto& c : cases) {
    HeldPipe input(c.bytes, true);  // a reader that took more finds the input ended
    StreamKeys keys(input.ends[0]);
    Key key;
    for (int i = 0; i < c.keys; ++i) ASSERT_EQ(keys.wait(&key), KeySource::Event::kKey) << c.bytes;
    EXPECT_EQ(input.rest(), c.rest) << c.bytes;
  }
}

}  // namespace
}  // namespace fw
