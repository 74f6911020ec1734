// Reads the text of a format file (layout in man/diskette-fmt.5.scd) into its
// directory of formats. The parser is pure: the display file turns an error
// into its message on standard error and halt 38.
#pragma once

#include <string>
#include <string_view>

#include "framework/screen/format.h"

namespace fw {

struct FormatParseError {
  int line = 0;  // 1-based line of the format file
  std::string message;
};

// True with every format in `directory`; false with the first error found.
bool parse_format_file(std::string_view text, FormatDirectory* directory, FormatParseError* error);

// The format name as the directory keys it: up to 8 characters, blank-padded.
std::string format_key(std::string_view name);

}  // namespace fw
