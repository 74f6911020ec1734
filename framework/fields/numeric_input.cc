// Reading a formatted number from a record into a numeric field: a state
// machine over the bytes, left to right, that accepts a sign before or after
// the digits, a currency sign in front, one decimal point, commas, and a
// letter carrying the sign in the last digit.
#include <algorithm>

#include "framework/fields/field.h"
#include "framework/fields/zoned.h"

namespace fw {
namespace {

enum class ByteClass { kBlank, kPlus, kMinus, kCurrency, kPoint, kDigit, kLetter, kComma, kOther };
constexpr int kByteClasses = 9;

enum class State { kStart, kInteger, kAfterCurrency, kAfterSign, kFraction, kSignFraction, kEnd, kTrailing, kError };
constexpr int kStates = 8;  // kError is not a row

enum class Action { kNone, kKeepDigit, kKeepZero, kPointHere, kSignDigit, kNegative };

struct Step {
  State next;
  Action action;
};

constexpr Step kErr{State::kError, Action::kNone};
constexpr Step go(State next, Action action = Action::kNone) { return {next, action}; }

using S = State;
using A = Action;

// Rows by state, columns by byte class: blank + - $ . digit letter , other.
// clang-format off
constexpr Step kTable[kStates][kByteClasses] = {
    // Start
    {go(S::kStart), go(S::kAfterSign), go(S::kAfterSign, A::kNegative), go(S::kAfterCurrency),
     go(S::kFraction, A::kPointHere), go(S::kInteger, A::kKeepDigit), go(S::kEnd, A::kSignDigit),
     go(S::kStart), kErr},
    // Integer
    {go(S::kTrailing, A::kKeepZero), go(S::kEnd), go(S::kEnd, A::kNegative), kErr,
     go(S::kFraction, A::kPointHere), go(S::kInteger, A::kKeepDigit), go(S::kEnd, A::kSignDigit),
     go(S::kInteger), kErr},
    // AfterCurrency
    {kErr, go(S::kAfterSign), go(S::kAfterSign, A::kNegative), kErr, go(S::kFraction, A::kPointHere),
     go(S::kInteger, A::kKeepDigit), go(S::kEnd, A::kSignDigit), go(S::kAfterCurrency), kErr},
    // AfterSign
    {go(S::kTrailing, A::kKeepZero), kErr, kErr, kErr, go(S::kSignFraction, A::kPointHere),
     go(S::kAfterSign, A::kKeepDigit), kErr, go(S::kAfterSign), kErr},
    // Fraction
    {go(S::kTrailing, A::kKeepZero), go(S::kEnd), go(S::kEnd, A::kNegative), kErr, kErr,
     go(S::kFraction, A::kKeepDigit), go(S::kEnd, A::kSignDigit), go(S::kFraction), kErr},
    // SignFraction
    {go(S::kTrailing, A::kKeepZero), kErr, kErr, kErr, kErr, go(S::kSignFraction, A::kKeepDigit), kErr,
     go(S::kSignFraction), kErr},
    // End
    {kErr, kErr, kErr, kErr, kErr, kErr, kErr, go(S::kEnd), kErr},
    // Trailing
    {go(S::kTrailing, A::kKeepZero), kErr, kErr, kErr, kErr, kErr, kErr, go(S::kTrailing), kErr},
};
// clang-format on

constexpr char upper(char byte) { return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte; }

constexpr ByteClass classify(char byte) {
  switch (byte) {
    case ' ': return ByteClass::kBlank;
    case '+': return ByteClass::kPlus;
    case '-': return ByteClass::kMinus;
    case '$': return ByteClass::kCurrency;
    case '.': return ByteClass::kPoint;
    case ',': return ByteClass::kComma;
    case '}': return ByteClass::kLetter;
    default: break;
  }
  if (byte >= '0' && byte <= '9') return ByteClass::kDigit;
  if (byte >= 'A' && byte <= 'Z') return ByteClass::kLetter;
  return ByteClass::kOther;
}

// A letter (or "}") read as the last digit: "}" and "J".."R" are negative 0
// to 9, every other letter a positive digit ("A".."I" are 1 to 9).
struct SignDigit {
  int digit;
  bool negative;
};
constexpr SignDigit sign_digit(char letter) {
  if (zoned::negative_byte(letter)) return {zoned::last_digit_of(letter), true};
  return {zoned::digit_of(letter), false};
}

// The digits kept so far. Integer digits beyond what the field can hold make
// the number invalid wherever a point may still fall, so none is stored past
// the field; decimals beyond the field's own are counted away.
class KeptDigits {
 public:
  KeptDigits(int capacity, int decimals) : capacity_(capacity), decimals_(decimals) {}

  // False when the field cannot hold the digit.
  bool keep(int digit) {
    if (point_seen_) {
      if (fraction_count_ < decimals_) fraction_[fraction_count_++] = digit;
      return true;
    }
    // Leading zeros of the whole part carry no value; after the point every
    // digit is a decimal place and counts.
    if (integer_count_ == 0 && digit == 0) return true;
    if (integer_count_ == capacity_) return false;
    integer_[integer_count_++] = digit;
    return true;
  }
  void point_here() { point_seen_ = true; }

  // Fills the field: with a point, the point falls before the field's
  // decimal places; without one, the last digits kept are at the right end.
  bool store(FieldRef field, bool negative) const {
    const int length = field.length();
    const int decimals = std::min(field.decimals(), length);
    const int integer_places = point_seen_ ? length - decimals : length;
    if (integer_count_ > integer_places) return false;
    char* bytes = field.data();
    std::fill(bytes, bytes + length, '0');
    char* integer_end = bytes + integer_places;
    for (int i = 0; i < integer_count_; ++i) integer_end[i - integer_count_] = zoned::plain_digit(integer_[i]);
    for (int i = 0; i < fraction_count_; ++i) integer_end[i] = zoned::plain_digit(fraction_[i]);
    if (negative && length > 0) bytes[length - 1] = zoned::negative_digit(zoned::digit_of(bytes[length - 1]));
    return true;
  }

 private:
  int capacity_;
  int decimals_;
  bool point_seen_ = false;
  int integer_[kMaxDigits] = {};
  int integer_count_ = 0;
  int fraction_[kMaxDigits] = {};
  int fraction_count_ = 0;
};

}  // namespace

Outcome take_in_numeric(const char* record, int position, int length, FieldRef field) {
  const int capacity = std::min(field.length(), kMaxDigits);
  KeptDigits kept(capacity, std::min(field.decimals(), capacity));
  const char* bytes = record + (position - 1);
  State state = State::kStart;
  bool negative = false;
  for (int i = 0; i < length; ++i) {
    const char byte = upper(bytes[i]);
    const Step step = kTable[static_cast<int>(state)][static_cast<int>(classify(byte))];
    if (step.next == State::kError) return Outcome::kInvalidNumeric;
    bool fits = true;
    switch (step.action) {
      case Action::kNone: break;
      case Action::kKeepDigit: fits = kept.keep(byte - '0'); break;
      case Action::kKeepZero: fits = kept.keep(0); break;
      case Action::kPointHere: kept.point_here(); break;
      case Action::kNegative: negative = true; break;
      case Action::kSignDigit: {
        const SignDigit last = sign_digit(byte);
        negative = last.negative;
        fits = kept.keep(last.digit);
        break;
      }
    }
    if (!fits) return Outcome::kInvalidNumeric;
    state = step.next;
  }
  return kept.store(field, negative) ? Outcome::kOk : Outcome::kInvalidNumeric;
}

}  // namespace fw
