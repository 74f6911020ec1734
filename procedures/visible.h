// Text from a diskette (a job record's file name, a checksum file's listed
// name) reaches the operator's terminal only with its control bytes made
// visible, so that no byte of it can move the cursor, clear the screen or
// retitle the window.
#pragma once

#include <string>
#include <string_view>

namespace procedures {

// The text with each control byte (00 to 1F and 7F hexadecimal) in caret
// form: ESC is ^[, NUL ^@, DEL ^?. Every other byte, those of UTF-8 letters
// among them, stays as it is.
std::string visible(std::string_view text);

}  // namespace procedures
