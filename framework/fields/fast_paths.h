// The fast paths of the numeric reads, stores, adds and compares: what the
// cycle runs on every record, a 64-bit word at a time. Private to the
// fields: only their own sources include this header. Programs call the
// plain functions of field.h; the link-time optimisation of the release
// builds folds these paths into each call with known fields.
//
// Each path gives exactly what the general rules give (the exact decimal
// path of decimal.h, the collating compare of compare.cc); the random tests
// (fast_paths_test.cc) hold them against a plain digit-by-digit reference.
// The gains are callgrind instructions per record of section-join and
// section-split when each path came in.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "framework/fields/field.h"
#include "framework/fields/zoned.h"

namespace fw::fast {

// Fields of 1 to this many digits hold a value, and two of them a sum, that
// fits 64 bits. Every declared numeric field (15 digits at most) is one.
constexpr int kWordDigits = 18;
inline bool word_sized(FieldRef field) { return field.length() >= 1 && field.length() <= kWordDigits; }
inline int scale_of(FieldRef field) { return std::min(field.decimals(), field.length()); }

template <typename Word>
Word load(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// ---- Reading digits.

// The digits are read a word at a time, one byte a lane, the field's first
// byte in the lowest lane: the host's order on little-endian machines;
// elsewhere they go one at a time.
constexpr bool kLanesInOrder = std::endian::native == std::endian::little;

// The value of the eight digit bytes in `word`, each counted as
// zoned::digit_of counts it: all eight at once rather than a step and a
// test per digit (with the word loads: section-join 3,025 -> 2,176).
[[gnu::always_inline]] inline unsigned long long lanes_value(unsigned long long word) {
  constexpr unsigned long long kLanes = 0x0101010101010101ull;
  const unsigned long long low = word & (0x0F * kLanes);
  // A low half of 10..15 counts 10 less: adding 6 carries exactly those
  // lanes into bit 4, and no lane into the next.
  const unsigned long long over = ((low + 0x06 * kLanes) >> 4) & kLanes;
  unsigned long long lanes = low - over * 10;
  // Neighbouring lanes join into pairs, the pairs into fours, the fours
  // into all eight: no partial value outgrows its widened lane.
  lanes = (lanes * 10 + (lanes >> 8)) & 0x00FF00FF00FF00FFull;
  lanes = (lanes * 100 + (lanes >> 16)) & 0x0000FFFF0000FFFFull;
  return (lanes * 10000 + (lanes >> 32)) & 0xFFFFFFFFull;
}

// 4 to 7 digit bytes in the top lanes of a word, the lanes below them 0:
// two 4-byte loads, which overlap for fewer than 8 bytes, and nothing is
// read outside the bytes (section-split's 7-digit limits: 3,108 -> 2,792).
inline unsigned long long top_lanes(const char* bytes, int count) {
  const unsigned long long high = static_cast<unsigned long long>(load<unsigned>(bytes + count - 4)) << 32;
  const unsigned long long low = static_cast<unsigned long long>(load<unsigned>(bytes)) << (8 * (8 - count));
  return high | (low & 0xFFFFFFFFull);
}

constexpr unsigned long long kTenTo[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The value of the first `count` (0..18) digit bytes.
[[gnu::always_inline]] inline unsigned long long leading_value(const char* bytes, int count) {
  unsigned long long value = 0;
  if constexpr (kLanesInOrder) {
    // Two words at most: unrolled, as a loop costs more than the digits.
    if (count >= 8) {
      value = lanes_value(load<unsigned long long>(bytes));
      bytes += 8;
      count -= 8;
    }
    if (count >= 8) {
      value = value * kTenTo[8] + lanes_value(load<unsigned long long>(bytes));
      bytes += 8;
      count -= 8;
    }
    if (count >= 4) return value * kTenTo[count] + lanes_value(top_lanes(bytes, count));
  }
  for (; count > 0; ++bytes, --count) value = value * 10 + static_cast<unsigned>(zoned::digit_of(*bytes));
  return value;
}

// The digit and sign of every byte as a field's last byte, by the rules of
// zoned.h: one look-up instead of their tests (section-join 1,913 -> 1,839,
// section-split 2,674 -> 2,508).
struct LastByte {
  unsigned char digit;
  bool negative;
};

struct LastBytes {
  LastByte of[256];
  constexpr LastBytes() : of() {
    for (int byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      of[byte] = {static_cast<unsigned char>(zoned::last_digit_of(c)), zoned::negative_byte(c)};
    }
  }
};

inline constexpr LastBytes kLastBytes;

// The magnitude and sign of a word-sized field.
struct WordValue {
  unsigned long long magnitude;
  bool negative;
};

[[gnu::always_inline]] inline WordValue read_word(FieldRef field) {
  const int length = field.length();
  const char* bytes = field.data();
  const LastByte last = kLastBytes.of[static_cast<unsigned char>(bytes[length - 1])];
  return {leading_value(bytes, length - 1) * 10 + last.digit, last.negative};
}

// ---- Storing digits.

// The eight digits of a value below 1e8, most significant first, as plain
// digit bytes, all at once in one word rather than a division for each
// (section-join 1,613 -> 1,582, section-split 2,213 -> 2,182). The value is
// split into halves of four digits, each half into pairs, each pair into
// digits; every step divides all lanes at once by multiplying with a
// reciprocal (exact below 10000, resp. 100) that no lane outgrows.
[[gnu::always_inline]] inline void put_eight_digits(char* bytes, unsigned value) {
  uint64_t lanes = value / 10000 | static_cast<uint64_t>(value % 10000) << 32;
  uint64_t high = ((lanes * 10486) >> 20) & 0x0000007F0000007Full;
  lanes = high | (lanes - high * 100) << 16;
  high = ((lanes * 103) >> 10) & 0x000F000F000F000Full;
  lanes = high | (lanes - high * 10) << 8;
  lanes |= 0x3030303030303030ull;
  // The first lane holds the first digit: the first byte in memory on
  // little-endian hosts.
  if constexpr (std::endian::native != std::endian::little) lanes = __builtin_bswap64(lanes);
  std::memcpy(bytes, &lanes, sizeof lanes);
}

// "00" to "99": the digits that do not fill eight go in two at a time,
// one division for each pair (section-join 2,115 -> 2,079).
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int pair = 0; pair < 100; ++pair) {
      text[2 * pair] = zoned::plain_digit(pair / 10);
      text[2 * pair + 1] = zoned::plain_digit(pair % 10);
    }
  }
};

inline constexpr DigitPairs kDigitPairs;

// Puts the last `count` decimal digits of `value` into bytes[0, count);
// true when any of them is not 0.
[[gnu::always_inline]] inline bool put_low_digits(char* bytes, int count, unsigned long long value) {
  constexpr unsigned long long kEight = 100000000;
  unsigned digits_or = 0;
  for (; count >= 8; count -= 8, value /= kEight) {
    const auto low = static_cast<unsigned>(value % kEight);
    digits_or |= low;
    put_eight_digits(bytes + count - 8, low);
  }
  for (; count >= 2; count -= 2, value /= 100) {
    const auto pair = static_cast<unsigned>(value % 100);
    digits_or |= pair;
    std::memcpy(bytes + count - 2, kDigitPairs.text + 2 * pair, 2);
  }
  if (count == 1) {
    const auto digit = static_cast<unsigned>(value % 10);
    digits_or |= digit;
    bytes[0] = zoned::plain_digit(static_cast<int>(digit));
  }
  return digits_or != 0;
}

// The end of every store: the digits of `magnitude` into the first `count`
// bytes, then the sign, which a value whose stored digits are all 0 (those
// stored before too, `nonzero_before`) does not carry.
[[gnu::always_inline]] inline Sign store_low_digits(FieldRef result, int count, unsigned long long magnitude,
                                                    bool nonzero_before, bool negative) {
  char* bytes = result.data();
  const bool any_digit = put_low_digits(bytes, count, magnitude);
  if (!nonzero_before && !any_digit) return Sign::kZero;
  if (!negative) return Sign::kPositive;
  char& last = bytes[result.length() - 1];
  last = zoned::negative_digit(zoned::digit_of(last));
  return Sign::kNegative;
}

// ---- Add.

// Operands and result of one scale, each word-sized: no alignment, no
// decimals to drop, no 128-bit step. The cycle's running totals add this
// way (section-join 1,807 -> 1,728, section-split 2,432 -> 2,353; folded
// into its calls 1,188 -> 1,027 and 1,474 -> 1,315).
inline bool one_word_scale(FieldRef a, FieldRef b, FieldRef result) {
  return word_sized(a) && word_sized(b) && word_sized(result) && scale_of(a) == scale_of(result) &&
         scale_of(b) == scale_of(result);
}

[[gnu::always_inline]] inline Sign add_words(FieldRef a, FieldRef b, FieldRef result) {
  const WordValue x = read_word(a);
  const WordValue y = read_word(b);
  const int length = result.length();
  if (x.negative == y.negative) return store_low_digits(result, length, x.magnitude + y.magnitude, false, x.negative);
  if (x.magnitude >= y.magnitude) return store_low_digits(result, length, x.magnitude - y.magnitude, false, x.negative);
  return store_low_digits(result, length, y.magnitude - x.magnitude, false, y.negative);
}

// ---- Compare.

// What a fast path gives when the general rules must decide.
constexpr int kUndecided = 2;

// Two character fields of one length: the first differing byte decides by
// byte value, unless a line feed is in it (it weighs 01, not 0A).
[[gnu::always_inline]] inline int same_length_characters(const char* a, const char* b, int length) {
  int i = 0;
  while (i < length && a[i] == b[i]) ++i;
  if (i == length) return 0;
  if (a[i] == 0x0A || b[i] == 0x0A) return kUndecided;
  return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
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
  const uint32_t word = load<uint32_t>(bytes);
  // The lanes above take plain "0"s, the same on both sides of a compare.
  constexpr uint64_t kZeros = 0x30303030ull;
  if constexpr (std::endian::native == std::endian::little) return word | kZeros << 32;
  return static_cast<uint64_t>(word) << 32 | kZeros;
}

// Two words a side of two runs of digit bytes, the second word of each
// overlapping the first: when every byte is a plain digit, the runs' order
// as bytes; kUndecided when some byte is not.
[[gnu::always_inline]] inline int plain_words_order(uint64_t a0, uint64_t a1, uint64_t b0, uint64_t b1) {
  if ((not_plain_digits(a0) | not_plain_digits(b0) | not_plain_digits(a1) | not_plain_digits(b1)) != 0)
    return kUndecided;
  const uint64_t x = in_byte_order(a0 != b0 ? a0 : a1);
  const uint64_t y = in_byte_order(a0 != b0 ? b0 : b1);
  return (x > y) - (x < y);
}

// Nine digits, as the running totals have, read as the stores above leave
// them: the first byte, then the word after it. A word over both would wait
// for the two stores of a total just added to reach the cache, where these
// loads take their bytes from the stores at once.
[[gnu::always_inline]] inline int plain_nine_digit_order(const char* a, const char* b) {
  const auto a_first = static_cast<unsigned char>(a[0]);
  const auto b_first = static_cast<unsigned char>(b[0]);
  const uint64_t a_rest = load<uint64_t>(a + 1);
  const uint64_t b_rest = load<uint64_t>(b + 1);
  if (static_cast<unsigned char>(a_first - '0') > 9 || static_cast<unsigned char>(b_first - '0') > 9 ||
      (not_plain_digits(a_rest) | not_plain_digits(b_rest)) != 0)
    return kUndecided;
  if (a_first != b_first) return a_first < b_first ? -1 : 1;
  const uint64_t x = in_byte_order(a_rest);
  const uint64_t y = in_byte_order(b_rest);
  return (x > y) - (x < y);
}

// The same for runs of `length` (4 to 16) bytes.
[[gnu::always_inline]] inline int plain_digit_order(const char* a, const char* b, int length) {
  if (length == 9) return plain_nine_digit_order(a, b);
  if (length >= 8)
    return plain_words_order(load<uint64_t>(a), load<uint64_t>(a + length - 8), load<uint64_t>(b),
                             load<uint64_t>(b + length - 8));
  return plain_words_order(load4_padded(a), load4_padded(a + length - 4), load4_padded(b),
                           load4_padded(b + length - 4));
}

// Two numeric fields of one scale, 4 to 16 digits: when both hold plain
// digits only, they are non-negative and, past the longer one's leading
// "0"s, numeric order is byte order (one length: section-join 1,728 ->
// 1,609; different lengths: section-split 2,357 -> 2,213). kUndecided when
// the digits must be read.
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

// Numbers of one scale, both word-sized, that the byte orders above leave
// undecided: their values in 64 bits (with the byte compares, section-join
// 1,838 -> 1,807, section-split 2,508 -> 2,432).
inline bool word_numbers_apply(FieldRef first, FieldRef second) {
  return first.numeric() && second.numeric() && word_sized(first) && word_sized(second) &&
         scale_of(first) == scale_of(second);
}

inline int word_numbers(FieldRef first, FieldRef second) {
  auto value = [](FieldRef field) {
    const WordValue word = read_word(field);
    const auto magnitude = static_cast<long long>(word.magnitude);
    return word.negative ? -magnitude : magnitude;
  };
  const long long x = value(first);
  const long long y = value(second);
  return (x > y) - (x < y);
}

// The order of two fields by the fast paths alone, or kUndecided (folded
// into each call with its lengths: section-join 1,515 -> 1,188,
// section-split 2,115 -> 1,474).
[[gnu::always_inline]] inline int quick_order(FieldRef first, FieldRef second) {
  if (!first.numeric()) {
    if (first.length() != second.length()) return kUndecided;
    return same_length_characters(first.data(), second.data(), first.length());
  }
  if (!second.numeric() || scale_of(first) != scale_of(second)) return kUndecided;
  return plain_number_order(first, second);
}

// ---- Add to a counter in place.

// A counter of nine plain digits that a plain number of at most eight
// digits is added to, the sum stored over the counter (the cycle's running
// totals). Both are non-negative, so the sum's digits are the counter's with
// the number's added lane by lane, the carries done by the one binary add:
// no value is read out and stored back digit by digit, a chain of
// multiplies the next record's compares wait for. The stores are the first
// byte and the word after it, as the nine-digit compares read them.
inline bool counter_add_applies(FieldRef a, FieldRef b, FieldRef result) {
  const bool apart = b.data() + b.length() <= a.data() || a.data() + a.length() <= b.data();
  return result.data() == a.data() && result.length() == 9 && a.length() == 9 && b.length() >= 1 && b.length() <= 8 &&
         apart && a.numeric() && b.numeric() && result.numeric() && scale_of(a) == scale_of(b) &&
         scale_of(a) == scale_of(result);
}

// The bytes of `count` (1..8) as the top lanes of a word, "0"s below them.
inline uint64_t right_aligned(const char* bytes, int count) {
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  if (count == 8) return load<uint64_t>(bytes);
  const uint64_t below = kZeros >> (8 * count);
  if (count >= 4) return top_lanes(bytes, count) | below;
  uint64_t word = below;
  for (int i = 0; i < count; ++i)
    word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * (8 - count + i));
  return word;
}

// False, and nothing stored, when a byte is not a plain digit.
[[gnu::always_inline]] inline bool counter_add(FieldRef a, FieldRef b, Sign* sign) {
  if constexpr (!kLanesInOrder) return false;
  constexpr uint64_t kLanes = 0x0101010101010101ull;
  char* counter = a.data();
  const auto first = static_cast<unsigned char>(counter[0] - '0');
  const uint64_t rest = load<uint64_t>(counter + 1);
  const uint64_t addend = right_aligned(b.data(), b.length());
  if (first > 9 || (not_plain_digits(rest) | not_plain_digits(addend)) != 0) return false;
  // The last digit in the lowest lane, so that carries go up the word.
  const uint64_t x = __builtin_bswap64(rest) - 0x30 * kLanes;
  const uint64_t y = __builtin_bswap64(addend) - 0x30 * kLanes;
  // A lane of 10 or more passes 256 with 246 added: it carries into the
  // next lane and keeps its digit less 10; the others keep 246 too much.
  const uint64_t lanes = x + y;  // each lane at most 18: no carry yet
  constexpr uint64_t kBias = 0xF6 * kLanes;
  uint64_t biased;
  const bool carry_out = __builtin_add_overflow(lanes, kBias, &biased);
  const uint64_t carried_in = (biased ^ lanes) & kLanes;
  const uint64_t carried_out = carried_in >> 8 | static_cast<uint64_t>(carry_out) << 56;
  const uint64_t digits = biased - (~carried_out & kLanes) * 0xF6;
  unsigned top = first + (carry_out ? 1u : 0u);
  if (top == 10) top = 0;  // the high-order digit that does not fit
  counter[0] = static_cast<char>('0' + top);
  const uint64_t stored = __builtin_bswap64(digits + 0x30 * kLanes);
  std::memcpy(counter + 1, &stored, sizeof stored);
  *sign = top == 0 && digits == 0 ? Sign::kZero : Sign::kPositive;
  return true;
}

}  // namespace fw::fast
