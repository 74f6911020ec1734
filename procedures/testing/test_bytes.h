// The bytes of the tools' unit tests: a file's content that differs at
// every byte from another seed's, and its checksum.
#pragma once

#include <cstdint>
#include <string>

#include "procedures/checksum.h"

namespace procedures::testing {

inline std::string bytes_of(int64_t size, unsigned seed = 7) {
  std::string bytes(static_cast<size_t>(size), '\0');
  for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  return bytes;
}

inline std::string hex_of(const std::string& bytes) {
  Sha256 sum;
  sum.add(bytes);
  return sum.hex();
}

}  // namespace procedures::testing
