// Placing a numeric field through an edit word.
//
// A blank or a "0" of the edit word is a digit position; the field's digits
// fill the digit positions from the right, each as its plain digit (the sign
// is not shown). Zeros before the first significant digit show as blanks up
// to and including the edit word's "0", where zero suppression ends. Any
// other character of the edit word is a constant, shown once a digit has
// been shown and blank before.
#include <algorithm>

#include "framework/fields/field.h"
#include "framework/fields/zoned.h"

namespace fw {
namespace {

bool digit_position(char byte) { return byte == ' ' || byte == '0'; }

int digit_positions(std::string_view edit_word) {
  return static_cast<int>(std::count_if(edit_word.begin(), edit_word.end(), digit_position));
}

// The field's digit for the n-th digit position (0-based) of `positions`;
// positions left of the field's digits count as zeros.
int digit_for(FieldRef field, int positions, int n) {
  const int index = n - (positions - field.length());
  if (index < 0) return 0;
  const char byte = field.data()[index];
  return index == field.length() - 1 ? zoned::last_digit_of(byte) : zoned::digit_of(byte);
}

}  // namespace

void place_edited(char* record, int position, std::string_view edit_word, FieldRef field) {
  char* out = record + (position - 1);
  const int positions = digit_positions(edit_word);
  bool suppressing = true;
  int n = 0;
  for (size_t i = 0; i < edit_word.size(); ++i) {
    const char word_byte = edit_word[i];
    if (!digit_position(word_byte)) {
      out[i] = suppressing ? ' ' : word_byte;
      continue;
    }
    const int digit = digit_for(field, positions, n++);
    if (digit != 0) suppressing = false;
    out[i] = suppressing ? ' ' : zoned::plain_digit(digit);
    if (word_byte == '0') suppressing = false;
  }
}

}  // namespace fw
