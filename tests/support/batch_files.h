// Files of the batch programs as the end-to-end tests prepare them: the
// parameter record as a front end stores it, and listings.
#pragma once

#include <cstdio>
#include <string>

namespace e2e {

// The combine parameters: 50 characters and a CR (51 bytes), as written.
inline std::string combine_parameters(unsigned long lower, unsigned long upper, const char* from = "FILSEC1 DAT",
                                      const char* to = "BIG     DAT", unsigned long third = 0) {
  char text[64];
  std::snprintf(text, sizeof text, "%-11.11s%09lu%09lu%-11.11s%09lu1\r", from, lower, upper, to, third);
  return text;
}

// The divide parameters: file name (12), path (25), drive type, blanks, "1", CR.
inline std::string divide_parameters(const char* file_name, const char* path, char drive_type) {
  char text[64];
  std::snprintf(text, sizeof text, "%-12.12s%-25.25s%c%11s1\r", file_name, path, drive_type, "");
  return text;
}

// A directory listing whose fifth line lists a file of `size` bytes in
// positions 13-21 (a `size` of -1 leaves the column blank).
inline std::string listing(long size, const std::string& after = "") {
  char line[80];
  if (size < 0) {
    std::snprintf(line, sizeof line, "BIG      DAT%9s  1-01-90  12:00a\r\n", "");
  } else {
    std::snprintf(line, sizeof line, "BIG      DAT%9ld  1-01-90  12:00a\r\n", size);
  }
  return std::string("\r\n Volume in drive A has no label\r\n Directory of  A:\\\r\n\r\n") + line + after;
}

}  // namespace e2e
