/*
 * Computes SHA-256 digests as hexadecimal text and writes and reads the checksum lines that pair a
 * digest with a file name. Data goes in through add() in any number of pieces before hex() ends
 * the digest.
 */
#include "procedures/checksum.h"

namespace procedures {

Sha256::Sha256() { sha256_init(&context_); }

void Sha256::add(const char* data, size_t size) {
  sha256_update(&context_, size, reinterpret_cast<const uint8_t*>(data));
}

std::string Sha256::hex() {
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context_, sizeof digest, digest);  // also starts the context again
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string checksum_line(const std::string& hex, const std::string& file_name) {
  return hex + "  " + file_name + "\n";
}

bool parse_checksum_line(std::string_view text, std::string* hex, std::string* file_name) {
  constexpr size_t kDigits = 2 * SHA256_DIGEST_SIZE;
  // At least 67 characters: 64 digits, two separators and one character of name.
  if (text.size() < kDigits + 3) return false;
  for (size_t i = 0; i < kDigits; ++i) {
    char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  if (text[kDigits] != ' ' || (text[kDigits + 1] != ' ' && text[kDigits + 1] != '*')) return false;
  std::string_view name = text.substr(kDigits + 2);
  // Only the first line counts; text after it is ignored.
  name = name.substr(0, name.find('\n'));
  if (!name.empty() && name.back() == '\r') name.remove_suffix(1);
  // A CR left inside the name could not be told from a line end.
  if (name.empty() || name.find('\r') != std::string_view::npos) return false;
  // The outputs are written only once every check has passed.
  hex->assign(text.substr(0, kDigits));
  // Lower case matches what hex() produces, so digests can be compared as plain strings.
  for (char& c : *hex)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  file_name->assign(name);
  return true;
}

}  // namespace procedures
