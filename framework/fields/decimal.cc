#include "framework/fields/decimal.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "framework/fields/zoned.h"

namespace fw::decimal {
namespace {

constexpr int kMaxExponent = 38;

struct PowersOfTen {
  Magnitude value[kMaxExponent + 1];
  constexpr PowersOfTen() : value() {
    value[0] = 1;
    for (int i = 1; i <= kMaxExponent; ++i) value[i] = value[i - 1] * 10;
  }
};

constexpr PowersOfTen kPowers;

// Drops the last `drop` decimal digits; with half adjust, a dropped part
// of one half or more raises the magnitude by one unit of the last kept place.
Magnitude drop_decimals(Magnitude magnitude, int drop, bool half_adjust) {
  if (drop <= 0) return magnitude;
  if (!half_adjust) return drop > kMaxExponent ? 0 : magnitude / pow10(drop);
  if (drop - 1 > kMaxExponent) return 0;
  Magnitude with_first_dropped = magnitude / pow10(drop - 1);
  return with_first_dropped / 10 + (with_first_dropped % 10 >= 5 ? 1 : 0);
}

// The eight digits of a value below 1e8, most significant first, as plain
// digit bytes: all eight at once in one 64-bit word, a lane a digit,
// rather than a division for each. The value is split into halves of four
// digits, each half into pairs, each pair into digits; every step divides
// all lanes at once by multiplying with a reciprocal (exact below 10000,
// resp. 100) that no lane outgrows.
void put_eight_digits(char* bytes, unsigned value) {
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

constexpr DigitPairs kDigitPairs;

// Puts the last `count` decimal digits of `value` into bytes[0, count);
// true when any of them is not 0.
bool put_low_digits(char* bytes, int count, unsigned long long value) {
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
Sign store_low_digits(FieldRef result, int count, unsigned long long magnitude, bool nonzero_before,
                      bool negative) {
  char* bytes = result.data();
  const bool any_digit = put_low_digits(bytes, count, magnitude);
  if (!nonzero_before && !any_digit) return Sign::kZero;
  if (!negative) return Sign::kPositive;
  char& last = bytes[result.length() - 1];
  last = zoned::negative_digit(zoned::digit_of(last));
  return Sign::kNegative;
}

}  // namespace

Magnitude pow10(int exponent) { return kPowers.value[std::clamp(exponent, 0, kMaxExponent)]; }

Decimal read_long(FieldRef field) {
  Decimal value;
  const int length = field.length();
  const char* bytes = field.data();
  if (length > 0) {
    // The first 18 digits in 64 bits, the rest in 128.
    value.magnitude = detail::leading_value(bytes, kWordDigits);
    for (int i = kWordDigits; i + 1 < length; ++i) value.magnitude = value.magnitude * 10 + zoned::digit_of(bytes[i]);
    value.magnitude = value.magnitude * 10 + zoned::last_digit_of(bytes[length - 1]);
    value.negative = zoned::negative_byte(bytes[length - 1]);
  }
  value.scale = std::min(field.decimals(), length);
  return value;
}

Sign store(FieldRef result, Decimal value, bool half_adjust) {
  const int decimals = std::min(result.decimals(), result.length());
  Magnitude magnitude = drop_decimals(value.magnitude, value.scale - decimals, half_adjust);
  char* bytes = result.data();
  int i = result.length() - 1;
  // Decimal places the value does not have become zeros at the right end.
  for (int pad = decimals - value.scale; pad > 0 && i >= 0; --pad, --i) bytes[i] = '0';
  int digits_or = 0;  // zero when every digit stored is 0
  // 128-bit division is a library call: only the digits of a value beyond
  // 64 bits are taken that way, the rest in 64 bits.
  for (; i >= 0 && magnitude > ~0ull; --i) {
    const int digit = static_cast<int>(magnitude % 10);
    magnitude /= 10;
    digits_or |= digit;
    bytes[i] = zoned::plain_digit(digit);
  }
  return store_low_digits(result, i + 1, static_cast<unsigned long long>(magnitude), digits_or != 0, value.negative);
}

Sign store_word(FieldRef result, unsigned long long magnitude, bool negative) {
  return store_low_digits(result, result.length(), magnitude, false, negative);
}

}  // namespace fw::decimal
