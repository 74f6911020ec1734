/*
 * Walks the text character by character, copying what may show and turning the rest into hex;
 * utf8_length() decides which bytes belong together.
 */
#include "framework/console/visible_text.h"

#include <cstdint>

namespace fw {

namespace {

uint8_t byte_at(std::string_view text, size_t at) { return static_cast<uint8_t>(text[at]); }

// The length of the well-formed UTF-8 sequence that starts at `at`, 0 when
// none starts there.
size_t utf8_length(std::string_view text, size_t at) {
  const uint8_t lead = byte_at(text, at);
  size_t length = 0;
  // Only the second byte's range depends on the lead: E0 80 80 fails because E0 needs A0 or more.
  uint8_t second_low = 0x80, second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  else
    return 0;
  // No overlong forms, no surrogates, nothing above U+10FFFF.
  if (lead == 0xE0) second_low = 0xA0;
  if (lead == 0xED) second_high = 0x9F;
  if (lead == 0xF0) second_low = 0x90;
  if (lead == 0xF4) second_high = 0x8F;
  // Must precede the unchecked reads below: a final lone C3 needs two bytes and stops here.
  if (at + length > text.size()) return 0;
  const uint8_t second = byte_at(text, at + 1);
  if (second < second_low || second > second_high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((byte_at(text, at + i) & 0xC0) != 0x80) return 0;
  return length;
}

// The caller asks only about well-formed sequences, so the second byte is at least 80 already: C2
// 9B is a control, C2 A0 is not.
bool is_c1_control(std::string_view sequence) {
  return sequence.size() == 2 && byte_at(sequence, 0) == 0xC2 && byte_at(sequence, 1) <= 0x9F;
}

void append_hex(uint8_t byte, std::string* shown) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  *shown += '<';
  *shown += kDigits[byte >> 4];
  *shown += kDigits[byte & 0x0F];
  *shown += '>';
}

}  // namespace

std::string visible_text(std::string_view text, size_t limit) {
  std::string shown;
  size_t at = 0;
  while (at < text.size()) {
    const uint8_t byte = byte_at(text, at);
    size_t length = byte >= 0x20 && byte < 0x7F ? 1 : utf8_length(text, at);
    const bool hidden = length == 0 || is_c1_control(text.substr(at, length));
    // A stray byte advances by one, and the next is judged afresh.
    if (hidden) length = length == 0 ? 1 : length;
    // With limit 6, five letters and a two-byte character stop at 5, since 5 + 2 exceeds 6.
    if (at + length > limit) break;
    if (!hidden) {
      shown.append(text, at, length);
    } else {
      for (size_t i = 0; i < length; ++i) append_hex(byte_at(text, at + i), &shown);
    }
    at += length;
  }
  if (at < text.size()) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

}  // namespace fw
