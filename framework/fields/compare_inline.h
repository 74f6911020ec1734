// The compares that decide nearly every compare in the cycle, inline so
// that a call with fields of known lengths and a known condition folds to a
// few instructions: a one-byte switch against its "set" value, a running
// total against a bound of its own scale. Everything else goes to compare3
// (compare.cc).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "framework/fields/field.h"

namespace fw::compare_detail {

// What a fast path gives when the general rules must decide.
constexpr int kUndecided = 2;

// Two character fields of one length: the first differing byte decides by
// byte value, unless a line feed is in it (it weighs 01, not 0A).
// Returns kUndecided when the general path must decide.
[[gnu::always_inline]] inline int same_length_characters(const char* a, const char* b, int length) {
  int i = 0;
  while (i < length && a[i] == b[i]) ++i;
  if (i == length) return 0;
  if (a[i] == 0x0A || b[i] == 0x0A) return kUndecided;
  return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
}

inline uint64_t load8(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The word with its first byte most significant, so that words order as
// their bytes do.
inline uint64_t in_byte_order(uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
  return word;
}

// Non-zero when some byte of the word is not a plain digit "0".."9": a
// lane of 30..39 keeps its high half 3 when 6 is added, 3A..3F carry into
// 4, and any other byte has another high half already (a carry out of such
// a lane only spoils lanes of a word that fails anyway).
inline uint64_t not_plain_digits(uint64_t word) {
  constexpr uint64_t kLanes = 0x0101010101010101ull;
  return ((word ^ 0x30 * kLanes) | ((word + 0x06 * kLanes) ^ 0x30 * kLanes)) & (0xF0 * kLanes);
}

inline uint64_t load4_padded(const char* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  // The lanes above take plain "0"s, the same on both sides of a compare.
  constexpr uint64_t kZeros = 0x30303030ull;
  if constexpr (std::endian::native == std::endian::little) return word | kZeros << 32;
  return static_cast<uint64_t>(word) << 32 | kZeros;
}

// Two words a side of two runs of digit bytes, the second word of each
// overlapping the first: when every byte is a plain digit, the runs' order
// as bytes;
// kUndecided when some byte is not a plain digit.
[[gnu::always_inline]] inline int plain_words_order(uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1) {
  if ((not_plain_digits(a0) | not_plain_digits(b0) | not_plain_digits(a1) | not_plain_digits(b1)) != 0) return kUndecided;
  const uint64_t x = in_byte_order(a0 != b0 ? a0 : a1);
  const uint64_t y = in_byte_order(a0 != b0 ? b0 : b1);
  return (x > y) - (x < y);
}

// The same for runs of `length` (4 to 16) bytes.
[[gnu::always_inline]] inline int plain_digit_order(const char* a, const char* b, int length) {
  if (length >= 8)
    return plain_words_order(load8(a), load8(a + length - 8), load8(b), load8(b + length - 8));
  return plain_words_order(load4_padded(a), load4_padded(a + length - 4), load4_padded(b),
                           load4_padded(b + length - 4));
}

// Two numeric fields of one scale, 4 to 16 digits: when both hold plain
// digits only, they are non-negative and, past the longer one's leading
// "0"s, numeric order is byte order. Returns kUndecided when the digits must be read.
[[gnu::always_inline]] inline int plain_number_order(FieldRef first, FieldRef second) {
  // One length, the common case, has no leading "0"s to pass.
  if (first.length() == second.length() && first.length() >= 8 && first.length() <= 16)
    return plain_digit_order(first.data(), second.data(), first.length());
  const int common = std::min(first.length(), second.length());
  if (common < 4 || std::max(first.length(), second.length()) > 16) return kUndecided;
  const char* a = first.data() + (first.length() - common);
  const char* b = second.data() + (second.length() - common);
  // The longer field's extra digits: all "0" leaves the rest to decide.
  for (const char* digit = first.data(); digit < a; ++digit)
    if (*digit != '0') return kUndecided;
  for (const char* digit = second.data(); digit < b; ++digit)
    if (*digit != '0') return kUndecided;
  return plain_digit_order(a, b, common);
}

// A value of up to 18 digits as a signed 64-bit number, by the same reading
// rules as decimal::read; negative zero is zero.
// The order of two fields by the fast paths alone, or kUndecided.
[[gnu::always_inline]] inline int quick_order(FieldRef first, FieldRef second) {
  if (!first.numeric()) {
    if (first.length() != second.length()) return kUndecided;
    return same_length_characters(first.data(), second.data(), first.length());
  }
  if (!second.numeric() ||
      std::min(first.decimals(), first.length()) != std::min(second.decimals(), second.length()))
    return kUndecided;
  return plain_number_order(first, second);
}

}  // namespace fw::compare_detail

namespace fw {

// Always inline: at a call the lengths and the condition are constants.
[[gnu::always_inline]] inline bool compare(FieldRef first, FieldRef second, Condition condition) {
  int order = compare_detail::quick_order(first, second);
  if (order == compare_detail::kUndecided) order = compare3(first, second);
  switch (condition) {
    case Condition::kEqual: return order == 0;
    case Condition::kGreaterOrEqual: return order >= 0;
    case Condition::kGreater: return order > 0;
    case Condition::kLessOrEqual: return order <= 0;
    case Condition::kLess: return order < 0;
    case Condition::kNotEqual: return order != 0;
  }
  return false;
}

}  // namespace fw
