// Text that comes from outside the program (a word of a command file, a
// name or a text read from a diskette) in a message to the operator: a
// control byte in it must not act on the terminal (clear the screen, set
// the window title, move the cursor), and a megabyte of it must not flood
// the message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fw {

// How much of a text a message shows unless told otherwise.
constexpr size_t kVisibleTextLimit = 64;

// The text as a message shows it: printable ASCII and well-formed UTF-8
// stand as they are; a control byte (00-1F, 7F, and the UTF-8 of the
// controls 80-9F) and a byte outside well-formed UTF-8 show as <HH>, the
// byte in hexadecimal. Of a text longer than `limit` bytes the first ones
// up to it are shown (never a character cut in two), then "..." and the
// length in all: "AAAA... (1048576 bytes)".
std::string visible_text(std::string_view text, size_t limit = kVisibleTextLimit);

}  // namespace fw
