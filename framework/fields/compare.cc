// Comparing fields and looking a field up in an array.
#include <algorithm>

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
