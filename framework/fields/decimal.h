// Exact signed decimal values as the arithmetic and numeric compare carry
// them: a magnitude with a number of decimal places. Private to the fields.
//
// Operands hold at most 15 digits, so an aligned operand stays below 1e30
// and a product below 1e30: a 128-bit magnitude (good to 3.4e38) holds
// every intermediate value exactly. Division builds its quotient digit by
// digit (arithmetic.cc) so that it never needs more.
#pragma once

#include <algorithm>

#include "framework/fields/fast_paths.h"
#include "framework/fields/field.h"

namespace fw::decimal {

using Magnitude = unsigned __int128;

struct Decimal {
  Magnitude magnitude = 0;
  int scale = 0;  // decimal places
  bool negative = false;
};

// 10 to the power 0..38.
Magnitude pow10(int exponent);

// The value of a field longer than fast::kWordDigits (or empty).
Decimal read_long(FieldRef field);

// The field's value: every byte as its digit, the last byte's sign; a
// word-sized field in 64-bit steps.
inline Decimal read(FieldRef field) {
  if (!fast::word_sized(field)) return read_long(field);
  const fast::WordValue word = fast::read_word(field);
  Decimal value;
  value.magnitude = word.magnitude;
  value.negative = word.negative;
  value.scale = fast::scale_of(field);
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

}  // namespace fw::decimal
