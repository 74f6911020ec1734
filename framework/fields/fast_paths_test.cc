// compare and add, fast paths and all, against a plain digit-by-digit
// reference kept here, over random fields that mix every kind of byte a
// field can hold: plain and negative digits, blanks, line feeds, bytes next
// to the digits, high bytes. The reference shares nothing with the fields'
// code, not even the byte rules, so that a piece the paths share can be
// caught too.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "framework/fields/field.h"
#include "framework/fields/test_field.h"

namespace fw {
namespace {

using testing::TestField;

// ---- The reference: the rules of the data model, a digit at a time, on
// digit strings of any length.

struct Plain {
  std::string digits;  // '0'..'9', most significant first
  int scale = 0;
  bool negative = false;
};

// Every byte counts as its low four bits, less 10 above 9; a last byte "}"
// is 0 and "J".."R" are 1..9, both negative.
Plain plain_value(FieldRef field) {
  Plain value;
  for (int i = 0; i < field.length(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(field.data()[i]);
    int digit = byte & 0x0F;
    if (digit > 9) digit -= 10;
    if (i == field.length() - 1 && (byte == '}' || (byte >= 'J' && byte <= 'R'))) {
      digit = byte == '}' ? 0 : byte - 'J' + 1;
      value.negative = true;
    }
    value.digits += static_cast<char>('0' + digit);
  }
  value.scale = std::min(field.decimals(), field.length());
  return value;
}

std::string without_leading_zeros(const std::string& digits) {
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "" : digits.substr(first);
}

// Both at the larger scale, of one length.
void align(Plain& a, Plain& b) {
  const int scale = std::max(a.scale, b.scale);
  a.digits.append(static_cast<size_t>(scale - a.scale), '0');
  b.digits.append(static_cast<size_t>(scale - b.scale), '0');
  a.scale = b.scale = scale;
  const size_t length = std::max(a.digits.size(), b.digits.size());
  a.digits.insert(0, length - a.digits.size(), '0');
  b.digits.insert(0, length - b.digits.size(), '0');
}

int magnitude_order(const std::string& x, const std::string& y) {  // of one length
  return x < y ? -1 : x > y ? 1 : 0;
}

int reference_order(FieldRef first, FieldRef second) {
  auto weight = [](char byte) { return byte == 0x0A ? 0x01 : static_cast<unsigned char>(byte); };
  if (!first.numeric()) {
    const int length = std::max(first.length(), second.length());
    for (int i = 0; i < length; ++i) {
      const int a = weight(i < first.length() ? first.data()[i] : ' ');
      const int b = weight(i < second.length() ? second.data()[i] : ' ');
      if (a != b) return a < b ? -1 : 1;
    }
    return 0;
  }
  Plain a = plain_value(first), b = plain_value(second);
  align(a, b);
  const bool a_negative = a.negative && !without_leading_zeros(a.digits).empty();
  const bool b_negative = b.negative && !without_leading_zeros(b.digits).empty();
  if (a_negative != b_negative) return a_negative ? -1 : 1;
  const int order = magnitude_order(a.digits, b.digits);
  return a_negative ? -order : order;
}

// x + y and x - y (x >= y) of digit strings of one length.
std::string digit_sum(const std::string& x, const std::string& y) {
  std::string sum(x.size() + 1, '0');
  int carry = 0;
  for (size_t i = x.size(); i-- > 0;) {
    const int digit = (x[i] - '0') + (y[i] - '0') + carry;
    sum[i + 1] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  sum[0] = static_cast<char>('0' + carry);
  return sum;
}

std::string digit_difference(const std::string& x, const std::string& y) {
  std::string difference(x.size(), '0');
  int borrow = 0;
  for (size_t i = x.size(); i-- > 0;) {
    int digit = (x[i] - '0') - (y[i] - '0') - borrow;
    borrow = digit < 0;
    difference[i] = static_cast<char>('0' + digit + 10 * borrow);
  }
  return difference;
}

// The sum stored into `result` as the data model has it: decimals beyond
// the field's dropped (half adjust rounds half up in magnitude), high-order
// digits dropped, zero positive, a negative value's last digit as "}" or
// "J".."R".
Sign reference_add(FieldRef a_field, FieldRef b_field, FieldRef result, bool half_adjust) {
  Plain a = plain_value(a_field), b = plain_value(b_field);
  align(a, b);
  Plain sum;
  sum.scale = a.scale;
  if (a.negative == b.negative) {
    sum.digits = digit_sum(a.digits, b.digits);
    sum.negative = a.negative;
  } else if (magnitude_order(a.digits, b.digits) >= 0) {
    sum.digits = digit_difference(a.digits, b.digits);
    sum.negative = a.negative;
  } else {
    sum.digits = digit_difference(b.digits, a.digits);
    sum.negative = b.negative;
  }
  const int decimals = std::min(result.decimals(), result.length());
  sum.digits.insert(0, "0");  // a place for the carry of the rounding
  if (decimals < sum.scale) {
    const size_t drop = static_cast<size_t>(sum.scale - decimals);
    const bool round_up = half_adjust && sum.digits[sum.digits.size() - drop] >= '5';
    sum.digits.erase(sum.digits.size() - drop);
    if (round_up) sum.digits = digit_sum(sum.digits, std::string(sum.digits.size() - 1, '0') + "1");
  } else {
    sum.digits.append(static_cast<size_t>(decimals - sum.scale), '0');
  }
  const size_t length = static_cast<size_t>(result.length());
  if (sum.digits.size() < length) sum.digits.insert(0, length - sum.digits.size(), '0');
  std::string stored = sum.digits.substr(sum.digits.size() - length);
  if (without_leading_zeros(stored).empty()) {
    std::copy(stored.begin(), stored.end(), result.data());
    return Sign::kZero;
  }
  if (sum.negative) {
    const int last = stored.back() - '0';
    stored.back() = last == 0 ? '}' : static_cast<char>('J' + last - 1);
  }
  std::copy(stored.begin(), stored.end(), result.data());
  return sum.negative ? Sign::kNegative : Sign::kPositive;
}

constexpr char kBytes[] = "0123456789000000999 }JKLRAZ/:@\x0A\x01\x02\xFF";

class RandomFields {
 public:
  explicit RandomFields(unsigned seed) : random_(seed) {}

  int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Mostly plain digits, as the cycle's fields hold; sometimes any byte.
  std::string bytes(int length) {
    const bool plain = number(0, 2) != 0;
    std::string text;
    for (int i = 0; i < length; ++i)
      text += plain && number(0, 9) != 0 ? static_cast<char>('0' + number(0, 9)) : kBytes[number(0, sizeof kBytes - 2)];
    // Leading "0"s, as a short value in a long field has.
    if (number(0, 2) == 0) {
      const auto zeros = static_cast<size_t>(number(0, length));
      text.replace(0, zeros, zeros, '0');
    }
    return text;
  }

  // Lengths up to the 18-digit word limit (past it the exact path's 128
  // bits no longer hold every sum) and the 1-byte switches, and decimals up
  // to beyond the length (or a character field).
  int length() { return number(0, 3) == 0 ? number(1, 18) : number(0, 1) ? 9 : 1; }
  int decimals(int length, bool character_allowed) {
    if (character_allowed && number(0, 3) == 0) return kCharacter;
    return number(0, 2) == 0 ? number(0, length + 1) : 0;
  }

 private:
  std::mt19937 random_;
};

TEST(FastPaths, CompareOrdersAsTheReference) {
  RandomFields random(20240601);
  for (int round = 0; round < 200000; ++round) {
    const int first_length = random.length();
    const int second_length = random.number(0, 1) ? first_length : random.length();
    const int decimals = random.decimals(first_length, true);
    const int second_decimals = random.number(0, 1) ? decimals : random.decimals(second_length, true);
    const std::string a = random.bytes(first_length);
    const std::string b = random.number(0, 3) == 0 ? a : random.bytes(second_length);
    TestField first(a, decimals);
    TestField second(b, second_decimals);
    const int order = reference_order(first, second);
    ASSERT_EQ(compare3(first, second), order)
        << "'" << a << "' (" << decimals << ") against '" << b << "' (" << second_decimals << ")";
    ASSERT_EQ(compare(first, second, Condition::kLess), order < 0) << "'" << a << "' < '" << b << "'";
    ASSERT_EQ(compare(first, second, Condition::kEqual), order == 0) << "'" << a << "' = '" << b << "'";
  }
}

TEST(FastPaths, AddStoresAsTheReference) {
  RandomFields random(19870315);
  for (int round = 0; round < 200000; ++round) {
    // One scale for all three fields more often than not, as in the cycle.
    const int a_length = random.length();
    const int b_length = random.length();
    const int result_length = random.number(0, 1) ? a_length : random.length();
    const int decimals = random.decimals(std::min({a_length, b_length, result_length}), false);
    auto decimals_for = [&](int length) { return random.number(0, 3) ? decimals : random.decimals(length, false); };
    TestField a(random.bytes(a_length), decimals_for(a_length));
    TestField b(random.bytes(b_length), decimals_for(b_length));
    const int result_decimals = decimals_for(result_length);
    TestField fast(std::string(static_cast<size_t>(result_length), '?'), result_decimals);
    TestField expected(std::string(static_cast<size_t>(result_length), '?'), result_decimals);
    const bool half_adjust = random.number(0, 1) != 0;
    const Sign fast_sign = add(a, b, fast, half_adjust);
    const Sign expected_sign = reference_add(a, b, expected, half_adjust);
    ASSERT_EQ(fast.bytes(), expected.bytes()) << "'" << a.bytes() << "' + '" << b.bytes() << "'";
    ASSERT_EQ(fast_sign, expected_sign) << "'" << a.bytes() << "' + '" << b.bytes() << "'";
    ASSERT_TRUE(fast.fence_intact());
  }
}

// A sum stored over its first operand, as the running totals are added:
// nine digits plus up to eight, mostly plain, some carrying through every
// digit and out of the field.
TEST(FastPaths, AddInPlaceStoresAsTheReference) {
  RandomFields random(20261220);
  for (int round = 0; round < 200000; ++round) {
    const int a_length = random.number(0, 3) != 0 ? 9 : random.length();
    const int b_length = random.number(0, 3) != 0 ? random.number(1, 8) : random.length();
    const int decimals = random.number(0, 3) != 0 ? 0 : random.decimals(std::min(a_length, b_length), false);
    std::string a_bytes = random.bytes(a_length);
    if (random.number(0, 4) == 0) a_bytes.replace(0, static_cast<size_t>(a_length), static_cast<size_t>(a_length), '9');
    TestField b(random.bytes(b_length), random.number(0, 7) != 0 ? decimals : random.decimals(b_length, false));
    TestField a(a_bytes, decimals);
    TestField before(a_bytes, decimals);
    TestField expected(std::string(static_cast<size_t>(a_length), '?'), decimals);
    const Sign expected_sign = reference_add(before, b, expected, false);
    const Sign sign = add(a, b, a);
    ASSERT_EQ(a.bytes(), expected.bytes()) << "'" << a_bytes << "' + '" << b.bytes() << "'";
    ASSERT_EQ(sign, expected_sign) << "'" << a_bytes << "' + '" << b.bytes() << "'";
    ASSERT_TRUE(a.fence_intact());
  }
}

}  // namespace
}  // namespace fw
