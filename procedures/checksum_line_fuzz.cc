// Any text is either refused or read as 64 lower-case hexadecimal digits
// and a name of one line, which a checksum line of its own gives back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "procedures/checksum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string hex, name;
  if (!procedures::parse_checksum_line(text, &hex, &name)) return 0;
  if (hex.size() != 64 || name.empty() || name.find('\n') != std::string::npos) std::abort();
  for (char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) std::abort();
  std::string hex_back, name_back;
  if (!procedures::parse_checksum_line(procedures::checksum_line(hex, name), &hex_back, &name_back)) std::abort();
  if (hex_back != hex || name_back != name) std::abort();
  return 0;
}
