// Comparing fields and looking a field up in an array.
#include <algorithm>

#include "framework/fields/decimal.h"
#include "framework/fields/field.h"
#include "framework/fields/compare_inline.h"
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

long long word_value(FieldRef field) {
  const decimal::WordValue value = decimal::read_word(field);
  const long long magnitude = static_cast<long long>(value.magnitude);
  return value.negative ? -magnitude : magnitude;
}

bool word_sized(FieldRef field) { return field.length() >= 1 && field.length() <= decimal::kWordDigits; }

// Numbers of one scale that fit 64 bits (both known to): their digits read.
// Out of line, as are the general rules, so that the byte compares of
// compare_inline.h, which decide nearly every compare, carry no frame.
[[gnu::noinline]] int word_numbers(FieldRef first, FieldRef second) {
  const long long x = word_value(first);
  const long long y = word_value(second);
  return (x > y) - (x < y);
}

}  // namespace

namespace general {

[[gnu::noinline]] int compare3(FieldRef first, FieldRef second) {
  return first.numeric() ? compare_numbers(first, second) : compare_characters(first, second);
}

}  // namespace general

namespace {

// The fast paths first; numbers of one scale that fit 64 bits next.
int order_of(FieldRef first, FieldRef second) {
  const int order = compare_detail::quick_order(first, second);
  if (order != compare_detail::kUndecided) return order;
  if (first.numeric() && word_sized(first) && word_sized(second) &&
      std::min(first.decimals(), first.length()) == std::min(second.decimals(), second.length()))
    return word_numbers(first, second);
  return general::compare3(first, second);
}

}  // namespace

int compare3(FieldRef first, FieldRef second) { return order_of(first, second); }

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
