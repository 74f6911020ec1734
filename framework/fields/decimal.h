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

// store for a value of one scale with the result, which holds 1 to
// kWordDigits digits: the low digits of `magnitude`, and the sign.
Sign store_word(FieldRef result, unsigned long long magnitude, bool negative);

}  // namespace fw::decimal
