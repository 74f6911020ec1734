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

Decimal read(FieldRef field) {
  Decimal value;
  const int length = field.length();
  const char* bytes = field.data();
  // Fields hold at most 15 digits: a 64-bit word takes them far more cheaply
  // than 128-bit steps; longer views go on in 128 bits.
  unsigned long long head = 0;
  int i = 0;
  for (; i + 1 < length && i < 18; ++i) head = head * 10 + static_cast<unsigned>(zoned::digit_of(bytes[i]));
  value.magnitude = head;
  for (; i + 1 < length; ++i) value.magnitude = value.magnitude * 10 + zoned::digit_of(bytes[i]);
  if (length > 0) {
    value.magnitude = value.magnitude * 10 + zoned::last_digit_of(bytes[length - 1]);
    value.negative = zoned::negative_byte(bytes[length - 1]);
  }
  value.scale = std::min(field.decimals(), length);
  return value;
}

Magnitude aligned(const Decimal& value, int target_scale) {
  return value.magnitude * pow10(target_scale - value.scale);
}

Sign store(FieldRef result, Decimal value, bool half_adjust) {
  const int decimals = std::min(result.decimals(), result.length());
  Magnitude magnitude = drop_decimals(value.magnitude, value.scale - decimals, half_adjust);
  // Decimal places the value does not have become zeros at the right end.
  int pad = std::max(decimals - value.scale, 0);
  char* bytes = result.data();
  bool all_zero = true;
  for (int i = result.length() - 1; i >= 0; --i) {
    int digit = 0;
    if (pad > 0) {
      --pad;
    } else if (magnitude <= ~0ull) {
      // 128-bit division is a library call; nearly every value fits 64 bits.
      const unsigned long long low = static_cast<unsigned long long>(magnitude);
      digit = static_cast<int>(low % 10);
      magnitude = low / 10;
    } else {
      digit = static_cast<int>(magnitude % 10);
      magnitude /= 10;
    }
    all_zero = all_zero && digit == 0;
    bytes[i] = zoned::plain_digit(digit);
  }
  if (all_zero) return Sign::kZero;
  if (!value.negative) return Sign::kPositive;
  char& last = bytes[result.length() - 1];
  last = zoned::negative_digit(zoned::digit_of(last));
  return Sign::kNegative;
}

}  // namespace fw::decimal
