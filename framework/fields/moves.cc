// Filling, placing and moving bytes between fields and records. Bytes go
// through memmove: a field may be moved within one record or into itself.
#include <algorithm>
#include <cstring>

#include "framework/fields/field.h"
#include "framework/fields/zoned.h"

namespace fw {
namespace {

// A zero or negative count copies nothing; cast to size_t, a negative one would become a huge
// length.
void copy(char* to, const char* from, int count) {
  if (count > 0) std::memmove(to, from, static_cast<size_t>(count));
}

}  // namespace

void fill(char* address, int count, char byte) {
  if (count > 0) std::memset(address, static_cast<unsigned char>(byte), static_cast<size_t>(count));
}

// Blanks go in first, so text shorter than the field ends up padded on the right; longer text
// loses its tail.
void load_text(FieldRef field, std::string_view text) {
  fill(field.data(), field.length(), ' ');
  std::copy_n(text.data(), std::min(text.size(), static_cast<size_t>(field.length())), field.data());
}

void place(char* record, int position, FieldRef field) { copy(record + (position - 1), field.data(), field.length()); }

// The right ends line up: "AB" over "XYZ" gives "XAB", the target's extra high bytes staying as
// they were.
void move_right(FieldRef source, FieldRef target) {
  const int count = std::min(source.length(), target.length());
  copy(target.data() + target.length() - count, source.data() + source.length() - count, count);
}

void move_left(FieldRef source, FieldRef target) {
  copy(target.data(), source.data(), std::min(source.length(), target.length()));
}

void move_numeric(FieldRef source, FieldRef target) {
  const int count = std::min(source.length(), target.length());
  if (count <= 0) return;
  // Sign and last digit are taken before the loop writes, so a target that shares the source's
  // last byte cannot change them first.
  const bool negative = zoned::negative_byte(source.data()[source.length() - 1]);
  const int last_digit = zoned::last_digit_of(source.data()[source.length() - 1]);
  const char* from = source.data() + source.length() - count;
  char* to = target.data() + target.length() - count;
  for (int i = 0; i + 1 < count; ++i) to[i] = zoned::plain_digit(zoned::digit_of(from[i]));
  to[count - 1] = negative ? zoned::negative_digit(last_digit) : zoned::plain_digit(last_digit);
}

void move_array(const ArrayRef& source, FieldRef target) {
  const int current = *source.current;
  if (current < 1 || current > source.count) return;
  // Bytes from the current element to the array's end: with 3 elements of 2 bytes and element 2
  // current, (3 - 2 + 1) * 2 = 4.
  const int remaining = (source.count - current + 1) * source.element_length;
  copy(target.data(), source.element(current).data(), std::min(remaining, target.length()));
}

}  // namespace fw
