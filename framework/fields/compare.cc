// Comparing fields and looking a field up in an array.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "framework/fields/decimal.h"
#include "framework/fields/field.h"
#include "framework/fields/general.h"

namespace fw {
namespace {

// The collating sequence: byte values in order, but a line feed (0A) sorts
// as if it were 01.
int collating_weight(char byte) {
  const int value = static_cast<unsigned char>(byte);
  return value == 0x0A ? 0x01 : value;
}

int sign_of(int difference) { return (difference > 0) - (difference < 0); }

// The shorter field counts as padded with blanks.
int compare_characters(FieldRef first, FieldRef second) {
  const int common = std::min(first.length(), second.length());
  for (int i = 0; i < common; ++i) {
    const int difference = collating_weight(first.data()[i]) - collating_weight(second.data()[i]);
    if (difference != 0) return sign_of(difference);
  }
  const int blank = collating_weight(' ');
  for (int i = common; i < first.length(); ++i) {
    const int difference = collating_weight(first.data()[i]) - blank;
    if (difference != 0) return sign_of(difference);
  }
  for (int i = common; i < second.length(); ++i) {
    const int difference = blank - collating_weight(second.data()[i]);
    if (difference != 0) return sign_of(difference);
  }
  return 0;
}

// Signed values with their decimal points aligned; zero has no sign.
int compare_numbers(FieldRef first, FieldRef second) {
  const decimal::Decimal a = decimal::read(first);
  const decimal::Decimal b = decimal::read(second);
  const int scale = std::max(a.scale, b.scale);
  const decimal::Magnitude x = decimal::aligned(a, scale);
  const decimal::Magnitude y = decimal::aligned(b, scale);
  const bool a_negative = a.negative && x != 0;
  const bool b_negative = b.negative && y != 0;
  if (a_negative != b_negative) return a_negative ? -1 : 1;
  const int by_magnitude = (x > y) - (x < y);
  return a_negative ? -by_magnitude : by_magnitude;
}

// ---- Fast paths. Most compares in the cycle set a one-byte switch against
// its "set" value, or a running total against a bound of up to 18 digits
// and the same decimal places.

// Two character fields of one length: the first differing byte decides by
// byte value, unless a line feed is in it (it weighs 01, not 0A).
// Returns 2 when the general path must decide.
[[gnu::always_inline]] inline int same_length_characters(const char* a, const char* b, int length) {
  int i = 0;
  while (i < length && a[i] == b[i]) ++i;
  if (i == length) return 0;
  if (a[i] == 0x0A || b[i] == 0x0A) return 2;
  return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
}

uint64_t load8(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The word with its first byte most significant, so that words order as
// their bytes do.
uint64_t in_byte_order(uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
  return word;
}

// Non-zero when some byte of the word is not a plain digit "0".."9": a
// lane of 30..39 keeps its high half 3 when 6 is added, 3A..3F carry into
// 4, and any other byte has another high half already (a carry out of such
// a lane only spoils lanes of a word that fails anyway).
uint64_t not_plain_digits(uint64_t word) {
  constexpr uint64_t kLanes = 0x0101010101010101ull;
  return ((word ^ 0x30 * kLanes) | ((word + 0x06 * kLanes) ^ 0x30 * kLanes)) & (0xF0 * kLanes);
}

uint64_t load4_padded(const char* bytes) {
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  // The lanes above take plain "0"s, the same on both sides of a compare.
  constexpr uint64_t kZeros = 0x30303030ull;
  if constexpr (std::endian::native == std::endian::little) return word | kZeros << 32;
  return static_cast<uint64_t>(word) << 32 | kZeros;
}

// Two words a side of two runs of digit bytes, the second word of each
// overlapping the first: when every byte is a plain digit, the runs' order
// as bytes; 2 when some byte is not a plain digit.
[[gnu::always_inline]] inline int plain_words_order(uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1) {
  if ((not_plain_digits(a0) | not_plain_digits(b0) | not_plain_digits(a1) | not_plain_digits(b1)) != 0) return 2;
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
// "0"s, numeric order is byte order. Returns 2 when the digits must be read.
[[gnu::always_inline]] inline int plain_number_order(FieldRef first, FieldRef second) {
  // One length, the common case, has no leading "0"s to pass.
  if (first.length() == second.length() && first.length() >= 8 && first.length() <= 16)
    return plain_digit_order(first.data(), second.data(), first.length());
  const int common = std::min(first.length(), second.length());
  if (common < 4 || std::max(first.length(), second.length()) > 16) return 2;
  const char* a = first.data() + (first.length() - common);
  const char* b = second.data() + (second.length() - common);
  // The longer field's extra digits: all "0" leaves the rest to decide.
  for (const char* digit = first.data(); digit < a; ++digit)
    if (*digit != '0') return 2;
  for (const char* digit = second.data(); digit < b; ++digit)
    if (*digit != '0') return 2;
  return plain_digit_order(a, b, common);
}

// A value of up to 18 digits as a signed 64-bit number, by the same reading
// rules as decimal::read; negative zero is zero.
[[gnu::always_inline]] inline long long word_value(FieldRef field) {
  const decimal::WordValue value = decimal::read_word(field);
  const long long magnitude = static_cast<long long>(value.magnitude);
  return value.negative ? -magnitude : magnitude;
}

[[gnu::always_inline]] inline bool word_sized(FieldRef field) {
  return field.length() >= 1 && field.length() <= decimal::kWordDigits;
}

}  // namespace

namespace general {

// Out of line, so that the fast paths' callers do not carry its frame.
[[gnu::noinline]] int compare3(FieldRef first, FieldRef second) {
  return first.numeric() ? compare_numbers(first, second) : compare_characters(first, second);
}

}  // namespace general

int compare3(FieldRef first, FieldRef second) {
  if (!first.numeric()) {
    if (first.length() == second.length()) {
      const int order = same_length_characters(first.data(), second.data(), first.length());
      if (order != 2) return order;
    }
  } else if (word_sized(first) && word_sized(second) &&
             std::min(first.decimals(), first.length()) == std::min(second.decimals(), second.length())) {
    const int order = plain_number_order(first, second);
    if (order != 2) return order;
    // Aligned already, and below 1e18: plain 64-bit signed values.
    const long long x = word_value(first);
    const long long y = word_value(second);
    return (x > y) - (x < y);
  }
  return general::compare3(first, second);
}

bool compare(FieldRef first, FieldRef second, Condition condition) {
  const int order = compare3(first, second);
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

bool look_up_equal(FieldRef argument, const ArrayRef& array) {
  for (int index = 1; index <= array.count; ++index) {
    if (compare3(argument, array.element(index)) == 0) {
      *array.current = index;
      return true;
    }
  }
  return false;
}

}  // namespace fw
