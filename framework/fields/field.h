// Fields: fixed-length character fields and zoned decimal numeric fields in
// working storage, arrays of them, and the pure operations on them.
//
// A numeric field holds one digit character per byte, most significant
// first; a negative value carries its sign in the last byte as "}" (0) or
// "J".."R" (1..9). Reading a value, every byte counts as its low four bits.
//
// The operations here never halt: where an operation can fail they report
// an Outcome, and the run context (framework/cycle/run.h) turns that into
// the halt the operator sees.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace fw {

constexpr int kCharacter = -1;  // the "decimals" of a character field
// The most digits a numeric field holds: its exact arithmetic carries 15
// integer and 15 decimal digits, and a longer field would go past it.
constexpr int kMaxDigits = 15;

// A view of one field's bytes: what every operation takes.
class FieldRef {
 public:
  FieldRef(char* data, int length, int decimals = kCharacter) : data_(data), length_(length), decimals_(decimals) {}

  char* data() const { return data_; }
  int length() const { return length_; }
  bool numeric() const { return decimals_ != kCharacter; }
  int decimals() const { return decimals_ < 0 ? 0 : decimals_; }
  std::string_view view() const { return {data_, static_cast<size_t>(length_)}; }

 private:
  char* data_;
  int length_;
  int decimals_;
};

// A character field of N bytes, blank at start.
template <int N>
class Chars {
 public:
  static_assert(N >= 1 && N <= 256);
  Chars() { bytes_.fill(' '); }
  // A literal: the text, blank-padded (or cut) to N bytes.
  explicit Chars(std::string_view text) {
    bytes_.fill(' ');
    for (size_t i = 0; i < text.size() && i < N; ++i) bytes_[i] = text[i];
  }
  operator FieldRef() { return FieldRef(bytes_.data(), N); }
  FieldRef ref() { return *this; }
  std::string_view view() const { return {bytes_.data(), N}; }
  char* data() { return bytes_.data(); }

 private:
  std::array<char, N> bytes_;
};

// A numeric field of N digits with D decimal places, zero at start. A
// field the data model does not allow (no digits, more than kMaxDigits,
// more decimals than digits) is not a type.
template <int N, int D = 0>
requires(N >= 1 && N <= kMaxDigits && D >= 0 && D <= N) class Number {
 public:
  Number() { bytes_.fill('0'); }
  // A literal of a whole non-negative value (the suite's constants: 512, 3548, 1).
  explicit Number(unsigned long long value) {
    for (int i = N - 1; i >= 0; --i, value /= 10) bytes_[i] = static_cast<char>('0' + value % 10);
  }
  operator FieldRef() { return FieldRef(bytes_.data(), N, D); }
  FieldRef ref() { return *this; }
  std::string_view view() const { return {bytes_.data(), N}; }
  char* data() { return bytes_.data(); }

 private:
  std::array<char, N> bytes_;
};

// An array of Count elements of ElemLength bytes (numeric when Decimals is
// not kCharacter), with a current element (1-based).
template <int Count, int ElemLength, int Decimals = kCharacter>
requires(Count >= 1 && ElemLength >= 1 &&
         (Decimals == kCharacter ||
          (ElemLength <= kMaxDigits && Decimals >= 0 && Decimals <= ElemLength))) class Array {
 public:
  Array() { bytes_.fill(Decimals == kCharacter ? ' ' : '0'); }
  int count() const { return Count; }
  int element_length() const { return ElemLength; }
  bool numeric() const { return Decimals != kCharacter; }
  FieldRef element(int index) {  // 1-based, unchecked
    return FieldRef(bytes_.data() + (index - 1) * ElemLength, ElemLength, Decimals);
  }
  FieldRef current() { return element(current_); }
  int current_index() const { return current_; }
  void set_current(int index) { current_ = index; }
  int* current_slot() { return &current_; }
  char* data() { return bytes_.data(); }
  std::string_view view() const { return {bytes_.data(), Count * ElemLength}; }

 private:
  std::array<char, Count * ElemLength> bytes_;
  int current_ = 1;
};

// The type-erased view of an array that the operations take.
struct ArrayRef {
  char* data;
  int count;
  int element_length;
  int decimals;  // kCharacter for character elements
  int* current;  // 1-based current element

  template <int C, int L, int D>
  ArrayRef(Array<C, L, D>& a);  // defined below
  ArrayRef(char* d, int c, int l, int dec, int* cur)
      : data(d), count(c), element_length(l), decimals(dec), current(cur) {}
  FieldRef element(int index) const { return FieldRef(data + (index - 1) * element_length, element_length, decimals); }
};

// What an operation reports when it could not do its work: the caller halts.
enum class Outcome {
  kOk,
  kInvalidNumeric,    // halt 29: field unchanged
  kTooMuchData,       // halt 17: more record data than array elements
  kIndexOutOfRange,   // halt 14
  kDivisionByZero,    // halt 13
  kQuotientTooLarge,  // halt 12
};

enum class Sign { kPositive, kNegative, kZero };

enum class Condition { kEqual, kGreaterOrEqual, kGreater, kLessOrEqual, kLess, kNotEqual };

// ---- Take in (record -> field). `record` points at record position 1;
// `position` is 1-based.

// Copies min(length, field length) bytes into the field; the rest of it is blank.
// Returns 2 if the field is all blanks afterwards, else 0.
int take_in_character(const char* record, int position, int length, FieldRef field);

// Reads a formatted number. On kInvalidNumeric the field is unchanged; that
// includes a number with more digits than the field holds.
Outcome take_in_numeric(const char* record, int position, int length, FieldRef field);

// Fills consecutive elements from element 1; a shorter part leaves the
// rest blank (or zero). A longer one fills every element with what fits and
// gives kTooMuchData. A numeric element that fails gives kInvalidNumeric
// (the elements before it already set, the failing one unchanged).
Outcome take_in_array(const char* record, int position, int length, const ArrayRef& array);

// ---- Output and moves.
void fill(char* address, int count, char byte);
// Loads a table entry or constant from its text, blank-padded (or cut) to
// the field's length.
void load_text(FieldRef field, std::string_view text);
// Copies the field's bytes unchanged into the output record at position (1-based).
void place(char* record, int position, FieldRef field);
// The edit word "        0" over a 9-digit field: zero suppression to the end.
void place_edited(char* record, int position, std::string_view edit_word, FieldRef field);
void move_right(FieldRef source, FieldRef target);
void move_left(FieldRef source, FieldRef target);
void move_numeric(FieldRef source, FieldRef target);
void move_array(const ArrayRef& source, FieldRef target);

// ---- Compare and look up.
// -1, 0, 1 for less, equal, greater: character compare when `first` is a
// character field, else numeric compare.
int compare3(FieldRef first, FieldRef second);
// The condition over compare3's order.
bool compare(FieldRef first, FieldRef second, Condition condition);
// Makes the first equal element current and returns true; false leaves it.
bool look_up_equal(FieldRef argument, const ArrayRef& array);

// ---- Decimal arithmetic: 15 integer and 15 decimal digits carried exactly;
// high-order digits that do not fit the result are dropped silently; zero is
// stored positive. Divide may fail (the result is then untouched; the
// caller zeroes it after CONTINUE).
Sign add(FieldRef a, FieldRef b, FieldRef result, bool half_adjust = false);
Sign subtract(FieldRef a, FieldRef b, FieldRef result, bool half_adjust = false);
Sign multiply(FieldRef a, FieldRef b, FieldRef result, bool half_adjust = false);
Outcome divide(FieldRef a, FieldRef b, FieldRef result, bool half_adjust, Sign* sign);
Sign zero_and_add(FieldRef operand, FieldRef result, bool half_adjust = false);
// Stores zero (all "0", positive).
void set_zero(FieldRef result);

// ---- Arrays and values.
// kIndexOutOfRange when the index value is not in 1..count (current unchanged).
Outcome select_element(const ArrayRef& array, FieldRef index);
// The digits read as a signed whole number, decimal places included.
long long whole_value(FieldRef field);

// ---- Record identification.
enum class IdKind { kCharEqual, kZoneEqual, kDigitEqual, kCharNotEqual, kZoneNotEqual, kDigitNotEqual };
struct IdTest {
  int position;  // 1-based record position
  IdKind kind;
  char ch;
};
// All tests must hold; an empty list holds.
bool identify(const char* record, const IdTest* tests, int count);

template <int C, int L, int D>
ArrayRef::ArrayRef(Array<C, L, D>& a)
    : data(a.data()), count(C), element_length(L), decimals(D), current(a.current_slot()) {}

}  // namespace fw
