// Array elements by index, whole-number values, record identification.
#include "framework/fields/decimal.h"
#include "framework/fields/field.h"

namespace fw {

// The index is the whole part of the field's value.
Outcome select_element(const ArrayRef& array, FieldRef index) {
  const decimal::Decimal value = decimal::read(index);
  // Integer division drops the decimals: "035" with one decimal is 35 / 10 = 3.
  const decimal::Magnitude whole = value.magnitude / decimal::pow10(value.scale);
  // The range is checked before the value is narrowed to int, so a 15-digit index is refused, not
  // cut down to a small one. A refusal leaves the current index as it was.
  if (whole == 0 || value.negative || whole > static_cast<decimal::Magnitude>(array.count))
    return Outcome::kIndexOutOfRange;
  *array.current = static_cast<int>(whole);
  return Outcome::kOk;
}

// The scale is ignored: "12345" with two decimals gives 12345, not 123.
long long whole_value(FieldRef field) {
  decimal::Decimal value = decimal::read(field);
  const long long magnitude = static_cast<long long>(value.magnitude);
  return value.negative ? -magnitude : magnitude;
}

namespace {

// The zone is the high four bits and the digit the low four: 'A' (0x41) and 'O' (0x4F) share a
// zone, 'A' and '1' (0x31) a digit.
bool holds(const char* record, const IdTest& test) {
  const unsigned char byte = static_cast<unsigned char>(record[test.position - 1]);
  const unsigned char wanted = static_cast<unsigned char>(test.ch);
  switch (test.kind) {
    case IdKind::kCharEqual: return byte == wanted;
    case IdKind::kZoneEqual: return (byte & 0xF0) == (wanted & 0xF0);
    case IdKind::kDigitEqual: return (byte & 0x0F) == (wanted & 0x0F);
    case IdKind::kCharNotEqual: return byte != wanted;
    case IdKind::kZoneNotEqual: return (byte & 0xF0) != (wanted & 0xF0);
    case IdKind::kDigitNotEqual: return (byte & 0x0F) != (wanted & 0x0F);
  }
  return false;
}

}  // namespace

// Stops at the first test that fails. With a count of 0 the answer is true and tests is not read,
// so it may be null.
bool identify(const char* record, const IdTest* tests, int count) {
  for (int i = 0; i < count; ++i)
    if (!holds(record, tests[i])) return false;
  return true;
}

}  // namespace fw
