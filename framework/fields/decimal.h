// Exact signed decimal values as the arithmetic and numeric compare carry
// them: a magnitude with a number of decimal places.
//
// Operands hold at most 15 digits, so an aligned operand stays below 1e30
// and a product below 1e30: a 128-bit magnitude (good to 3.4e38) holds
// every intermediate value exactly. Division builds its quotient digit by
// digit (arithmetic.cc) so that it never needs more.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "framework/fields/field.h"
#include "framework/fields/zoned.h"

namespace fw::decimal {

using Magnitude = unsigned __int128;

struct Decimal {
  Magnitude magnitude = 0;
  int scale = 0;  // decimal places
  bool negative = false;
};

// 10 to the power 0..38.
Magnitude pow10(int exponent);

// Fields of up to this many digits (every declared field: 15 at most) are
// read in 64-bit steps alone.
constexpr int kWordDigits = 18;

namespace detail {

// The digits are read a 64-bit word at a time, one byte a lane, the field's
// first byte in the lowest lane: that order is the host's on little-endian
// machines; elsewhere they go one at a time.
constexpr bool kLanesInOrder = std::endian::native == std::endian::little;

// The value of the eight digit bytes held in `word`, each byte counted as
// zoned::digit_of counts it (a lane of 0 counts 0): all eight at once
// rather than a step and a test per digit.
inline unsigned long long lanes_value(unsigned long long word) {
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

template <typename Word>
Word load(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// 4 to 7 digit bytes in the top lanes of a word, the lanes below them 0:
// two 4-byte loads, which overlap for fewer than 8 bytes, and nothing is
// read outside the bytes.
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
// zoned.h: one look-up for each value read instead of their tests.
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

constexpr LastBytes kLastBytes;

}  // namespace detail

// The value of a view longer than kWordDigits (or empty).
Decimal read_long(FieldRef field);

// The magnitude and sign of a field of 1 to kWordDigits digits: what read
// gives, in 64 bits.
struct WordValue {
  unsigned long long magnitude;
  bool negative;
};

[[gnu::always_inline]] inline WordValue read_word(FieldRef field) {
  const int length = field.length();
  const char* bytes = field.data();
  const detail::LastByte last = detail::kLastBytes.of[static_cast<unsigned char>(bytes[length - 1])];
  return {detail::leading_value(bytes, length - 1) * 10 + last.digit, last.negative};
}

// The field's value: every byte as its digit, the last byte's sign. Inline:
// the arithmetic and compares read their operands on every record.
[[gnu::always_inline]] inline Decimal read(FieldRef field) {
  const int length = field.length();
  if (length < 1 || length > kWordDigits) return read_long(field);
  const WordValue word = read_word(field);
  Decimal value;
  value.magnitude = word.magnitude;
  value.negative = word.negative;
  value.scale = std::min(field.decimals(), length);
  return value;
}

// The value with `scale` raised to `target_scale` (never lowered).
inline Magnitude aligned(const Decimal& value, int target_scale) {
  // Operands of one scale (nearly every use) need no 128-bit multiply.
  if (target_scale <= value.scale) return value.magnitude;
  return value.magnitude * pow10(target_scale - value.scale);
}

// Stores the value into the result: decimals beyond the field's dropped (or,
// with half adjust, rounded half up in magnitude), high-order integer digits
// dropped, zero positive, a negative value's last digit in negative form.
Sign store(FieldRef result, Decimal value, bool half_adjust);

namespace detail {

// The eight digits of a value below 1e8, most significant first, as plain
// digit bytes: all eight at once in one 64-bit word, a lane a digit,
// rather than a division for each. The value is split into halves of four
// digits, each half into pairs, each pair into digits; every step divides
// all lanes at once by multiplying with a reciprocal (exact below 10000,
// resp. 100) that no lane outgrows.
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
// with one division for each pair.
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

}  // namespace detail

// store for a value of one scale with the result, which holds 1 to
// kWordDigits digits: the low digits of `magnitude`, and the sign. Inline:
// a running total is stored on every record.
[[gnu::always_inline]] inline Sign store_word(FieldRef result, unsigned long long magnitude, bool negative) {
  return detail::store_low_digits(result, result.length(), magnitude, false, negative);
}

}  // namespace fw::decimal

namespace fw::arithmetic_detail {

static_assert(kWordDigits == decimal::kWordDigits);

// The 64-bit add (see one_word_scale in field.h), inline so that it folds
// to the fields' lengths at a call.
[[gnu::always_inline]] inline Sign add_words(FieldRef a, FieldRef b, FieldRef result) {
  const decimal::WordValue x = decimal::read_word(a);
  const decimal::WordValue y = decimal::read_word(b);
  if (x.negative == y.negative) return decimal::store_word(result, x.magnitude + y.magnitude, x.negative);
  if (x.magnitude >= y.magnitude) return decimal::store_word(result, x.magnitude - y.magnitude, x.negative);
  return decimal::store_word(result, y.magnitude - x.magnitude, y.negative);
}

}  // namespace fw::arithmetic_detail
