// Decimal arithmetic on numeric fields. Operands are read whole before the
// result is stored, so a result field may also be an operand.
#include <algorithm>

#include "framework/fields/decimal.h"
#include "framework/fields/fast_paths.h"
#include "framework/fields/field.h"

namespace fw {
namespace {

using decimal::Decimal;
using decimal::Magnitude;

Decimal signed_sum(const Decimal& a, const Decimal& b) {
  Decimal sum;
  sum.scale = std::max(a.scale, b.scale);
  const Magnitude x = decimal::aligned(a, sum.scale);
  const Magnitude y = decimal::aligned(b, sum.scale);
  if (a.negative == b.negative) {
    sum.magnitude = x + y;
    sum.negative = a.negative;
  } else if (x >= y) {
    sum.magnitude = x - y;
    sum.negative = a.negative;
  } else {
    sum.magnitude = y - x;
    sum.negative = b.negative;
  }
  return sum;
}

// floor(dividend * 10^exponent / divisor), exponent >= 0, divisor > 0 and
// below 1e30. The digits past the dividend are brought down one at a time,
// so no intermediate value exceeds ten times the divisor or the quotient.
Magnitude scaled_quotient(Magnitude dividend, int exponent, Magnitude divisor) {
  Magnitude quotient = dividend / divisor;
  Magnitude remainder = dividend % divisor;
  for (int i = 0; i < exponent; ++i) {
    remainder *= 10;
    quotient = quotient * 10 + remainder / divisor;
    remainder %= divisor;
  }
  return quotient;
}

// Any other add, out of line: the fast path is what each call carries.
[[gnu::noinline]] Sign add_exact(FieldRef a, FieldRef b, FieldRef result, bool half_adjust) {
  return decimal::store(result, signed_sum(decimal::read(a), decimal::read(b)), half_adjust);
}

}  // namespace

// The cycle adds on every record: folded into each call with its fields
// by the link-time optimisation of the release builds (CMakeLists.txt).
[[gnu::always_inline]] Sign add(FieldRef a, FieldRef b, FieldRef result, bool half_adjust) {
  // Half adjust changes nothing where no decimals are dropped.
  if (Sign sign; fast::counter_add_applies(a, b, result) && fast::counter_add(a, b, &sign)) return sign;
  if (fast::one_word_scale(a, b, result)) return fast::add_words(a, b, result);
  return add_exact(a, b, result, half_adjust);
}

Sign subtract(FieldRef a, FieldRef b, FieldRef result, bool half_adjust) {
  Decimal subtrahend = decimal::read(b);
  subtrahend.negative = !subtrahend.negative;
  return decimal::store(result, signed_sum(decimal::read(a), subtrahend), half_adjust);
}

Sign multiply(FieldRef a, FieldRef b, FieldRef result, bool half_adjust) {
  const Decimal x = decimal::read(a);
  const Decimal y = decimal::read(b);
  Decimal product;
  product.magnitude = x.magnitude * y.magnitude;
  product.scale = x.scale + y.scale;
  product.negative = x.negative != y.negative;
  return decimal::store(result, product, half_adjust);
}

Outcome divide(FieldRef a, FieldRef b, FieldRef result, bool half_adjust, Sign* sign) {
  const Decimal x = decimal::read(a);
  const Decimal y = decimal::read(b);
  if (y.magnitude == 0) return Outcome::kDivisionByZero;

  // |x| / |y| = (X / 10^xs) / (Y / 10^ys): its whole part compares X * 10^ys
  // with Y * 10^xs, both below 1e30.
  const Magnitude numerator = x.magnitude * decimal::pow10(y.scale);
  const Magnitude denominator = y.magnitude * decimal::pow10(x.scale);
  if (numerator / denominator >= decimal::pow10(kMaxDigits)) return Outcome::kQuotientTooLarge;

  // Carried to the result's decimals, one more for half adjust; the rest of
  // the remainder is dropped.
  Decimal quotient;
  quotient.scale = std::min(result.decimals(), result.length()) + (half_adjust ? 1 : 0);
  quotient.magnitude = scaled_quotient(numerator, quotient.scale, denominator);
  quotient.negative = x.negative != y.negative;
  const Sign stored = decimal::store(result, quotient, half_adjust);
  if (sign != nullptr) *sign = stored;
  return Outcome::kOk;
}

Sign zero_and_add(FieldRef operand, FieldRef result, bool half_adjust) {
  return decimal::store(result, decimal::read(operand), half_adjust);
}

void set_zero(FieldRef result) {
  for (int i = 0; i < result.length(); ++i) result.data()[i] = '0';
}

}  // namespace fw
