// Comparing fields and looking a field up in an array.
#include <algorithm>

#include "framework/fields/decimal.h"
#include "framework/fields/fast_paths.h"
#include "framework/fields/field.h"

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

// The order by the full rules: collating weights, blank padding, aligned
// signed values. Out of line, so that the fast paths carry no frame.
[[gnu::noinline]] int general_order(FieldRef first, FieldRef second) {
  if (fast::word_numbers_apply(first, second)) return fast::word_numbers(first, second);
  return first.numeric() ? compare_numbers(first, second) : compare_characters(first, second);
}

// The fast paths once; what they leave undecided, the rest.
[[gnu::always_inline]] inline int order_of(FieldRef first, FieldRef second) {
  const int order = fast::quick_order(first, second);
  return order != fast::kUndecided ? order : general_order(first, second);
}

}  // namespace

int compare3(FieldRef first, FieldRef second) { return order_of(first, second); }

// The cycle compares on every record: folded into each call with its fields
// by the link-time optimisation of the release builds (CMakeLists.txt).
[[gnu::always_inline]] bool compare(FieldRef first, FieldRef second, Condition condition) {
  const int order = order_of(first, second);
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
