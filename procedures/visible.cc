/*
 * Copies the text byte by byte, putting a caret and a printable character in place of each control
 * byte.
 */
#include "procedures/visible.h"

namespace procedures {

std::string visible(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += '^';
      // Flipping bit 40 hexadecimal maps 1B to 5B, '[', and 7F to 3F, '?'.
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace procedures
