// Taking character fields and arrays in from a record.
#include <algorithm>
#include <cstring>

#include "framework/fields/field.h"

namespace fw {
namespace {

bool all_blank(FieldRef field) {
  return std::all_of(field.data(), field.data() + field.length(), [](char byte) { return byte == ' '; });
}

void blank_or_zero(FieldRef element) {
  std::fill(element.data(), element.data() + element.length(), element.numeric() ? '0' : ' ');
}

}  // namespace

// Every record's fields come in this way: folded into each call with its
// lengths by the link-time optimisation of the release builds
// (CMakeLists.txt), and the blank test dropped where the caller does not
// look at it.
[[gnu::always_inline]] int take_in_character(const char* record, int position, int length, FieldRef field) {
  const int count = std::clamp(length, 0, field.length());
  if (count > 0) std::memmove(field.data(), record + (position - 1), static_cast<size_t>(count));
  // Only the bytes the record part does not reach need the blanks.
  std::fill(field.data() + count, field.data() + field.length(), ' ');
  return all_blank(field) ? 2 : 0;
}

// The elements take the record part in order, each its own length; an
// element past the end of the part is cleared. A part longer than the array
// fills every element with what fits and is then reported.
Outcome take_in_array(const char* record, int position, int length, const ArrayRef& array) {
  const int element_length = array.element_length;
  for (int index = 1; index <= array.count; ++index) {
    const FieldRef element = array.element(index);
    const int offset = (index - 1) * element_length;
    const int part = std::min(element_length, length - offset);
    if (part <= 0) {
      blank_or_zero(element);
    } else if (!element.numeric()) {
      take_in_character(record, position + offset, part, element);
    } else if (take_in_numeric(record, position + offset, part, element) != Outcome::kOk) {
      return Outcome::kInvalidNumeric;
    }
  }
  const long long capacity = static_cast<long long>(array.count) * element_length;
  return length > capacity ? Outcome::kTooMuchData : Outcome::kOk;
}

}  // namespace fw
