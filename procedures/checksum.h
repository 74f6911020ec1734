// SHA-256 checksums of the files of a divide job, in the hexadecimal form
// that sha256sum writes and checks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nettle/sha2.h>

namespace procedures {

class Sha256 {
 public:
  Sha256();
  void add(const char* data, size_t size);
  void add(std::string_view bytes) { add(bytes.data(), bytes.size()); }
  // The digest of everything added, as 64 lower-case hexadecimal digits.
  // The checksum starts again afterwards.
  std::string hex();

 private:
  sha256_ctx context_;
};

// The line of a sha256sum checksum file for `file_name`.
std::string checksum_line(const std::string& hex, const std::string& file_name);

// The checksum and file name of a checksum file's first line ("HEX  NAME"
// or "HEX *NAME"); false when it is not such a line.
bool parse_checksum_line(std::string_view text, std::string* hex, std::string* file_name);

}  // namespace procedures
