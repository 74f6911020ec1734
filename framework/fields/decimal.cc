#include "framework/fields/decimal.h"

#include <algorithm>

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

}  // namespace

Magnitude pow10(int exponent) { return kPowers.value[std::clamp(exponent, 0, kMaxExponent)]; }

Decimal read_long(FieldRef field) {
  Decimal value;
  const int length = field.length();
  const char* bytes = field.data();
  if (length > 0) {
    // The first 18 digits in 64 bits, the rest in 128.
    value.magnitude = fast::leading_value(bytes, fast::kWordDigits);
    for (int i = fast::kWordDigits; i + 1 < length; ++i)
      value.magnitude = value.magnitude * 10 + zoned::digit_of(bytes[i]);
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
  return fast::store_low_digits(result, i + 1, static_cast<unsigned long long>(magnitude), digits_or != 0,
                                value.negative);
}

}  // namespace fw::decimal
