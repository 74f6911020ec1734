#include "framework/fields/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "framework/fields/fast_paths.h"
#include "framework/fields/field.h"
#include "framework/fields/test_field.h"
#include "framework/fields/zoned.h"

namespace fw {
namespace {

using testing::Num;
using testing::TestField;

// The value byte by byte, in 128 bits throughout: what the word-at-a-time
// reading of a field must agree with.
decimal::Magnitude digit_by_digit(const std::string& bytes) {
  decimal::Magnitude value = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) value = value * 10 + zoned::digit_of(bytes[i]);
  return value * 10 + zoned::last_digit_of(bytes.back());
}

// Bytes a numeric field may hold: digits, blanks, sign bytes, and bytes whose
// low four bits exceed 9 (each counts as one digit).
constexpr std::string_view kFieldBytes = "0123456789 }JKLMNOPQR:;<=>?*-.,\x1A\xFA\xFF";

std::string random_bytes(std::mt19937& random, int length) {
  std::uniform_int_distribution<size_t> pick(0, kFieldBytes.size() - 1);
  std::string bytes;
  for (int i = 0; i < length; ++i) bytes += kFieldBytes[pick(random)];
  return bytes;
}

// Every field length up to where 64 bits stop being enough, and views just
// beyond it, over bytes of every kind in every place (8-byte steps meet
// every offset).
TEST(DecimalRead, WordAtATimeAgreesWithDigitByDigit) {
  std::mt19937 random(20261220);
  for (int length = 1; length <= fast::kWordDigits + 3; ++length) {
    for (int round = 0; round < 200; ++round) {
      const std::string bytes = random_bytes(random, length);
      for (int decimals : {0, 2, length}) {
        TestField field = Num(bytes, decimals);
        const decimal::Decimal value = decimal::read(field);
        EXPECT_TRUE(value.magnitude == digit_by_digit(bytes)) << '"' << bytes << '"';
        EXPECT_EQ(value.negative, zoned::negative_byte(bytes.back())) << '"' << bytes << '"';
        EXPECT_EQ(value.scale, std::min(decimals, length)) << '"' << bytes << '"';
      }
    }
  }
}

// The same digits read as a field of up to 18 bytes and as a longer view
// behind leading zeros: the two ways of reading give one value.
TEST(DecimalRead, ShortFieldAndLongViewGiveOneValue) {
  std::mt19937 random(5);
  for (int length = 1; length <= fast::kWordDigits; ++length) {
    for (int round = 0; round < 50; ++round) {
      const std::string bytes = random_bytes(random, length);
      TestField field = Num(bytes, 1);
      TestField view = Num(std::string(static_cast<size_t>(fast::kWordDigits + 4 - length), '0') + bytes, 1);
      const decimal::Decimal short_value = decimal::read(field);
      const decimal::Decimal long_value = decimal::read(view);
      EXPECT_TRUE(short_value.magnitude == long_value.magnitude) << '"' << bytes << '"';
      EXPECT_EQ(short_value.negative, long_value.negative) << '"' << bytes << '"';
    }
  }
}

// Every byte value as the last byte (its digit and sign are looked up), after
// no digits and after eight.
TEST(DecimalRead, EveryLastByte) {
  for (int byte = 0; byte < 256; ++byte) {
    for (const std::string& before : {std::string(), std::string("12345678")}) {
      const std::string bytes = before + static_cast<char>(byte);
      TestField field = Num(bytes);
      const decimal::Decimal value = decimal::read(field);
      EXPECT_TRUE(value.magnitude == digit_by_digit(bytes)) << "byte " << byte;
      EXPECT_EQ(value.negative, zoned::negative_byte(static_cast<char>(byte))) << "byte " << byte;
    }
  }
}

TEST(DecimalRead, LargestValues) {
  TestField eighteen = Num(std::string(18, '9'));
  EXPECT_TRUE(decimal::read(eighteen).magnitude == 999999999999999999ull);
  TestField nineteen = Num(std::string(18, '9') + "R");
  EXPECT_TRUE(decimal::read(nineteen).magnitude == 9999999999999999999ull);
  EXPECT_TRUE(decimal::read(nineteen).negative);
  TestField forty = Num(std::string(40, '9'));
  EXPECT_TRUE(decimal::read(forty).magnitude == digit_by_digit(std::string(40, '9')));
}

// Storing in 64-bit steps where the value fits and in 128-bit steps for
// the digits beyond: every digit lands in its place either way.
TEST(DecimalStore, ValuesOnBothSidesOf64Bits) {
  struct Case {
    decimal::Magnitude magnitude;
    int length;
    std::string expected;
  };
  const decimal::Magnitude two_to_64 = static_cast<decimal::Magnitude>(1) << 64;
  // clang-format off
  const Case kCases[] = {
      {~0ull, 20, "18446744073709551615"},
      {two_to_64, 20, "18446744073709551616"},
      {two_to_64 * 1000 + 7, 23, "18446744073709551616007"},
      {two_to_64 * 1000 + 7, 5, "16007"},
      {decimal::pow10(30) - 1, 30, std::string(30, '9')},
      {123, 6, "000123"},
  };
  // clang-format on
  for (const Case& c : kCases) {
    TestField result = Num(std::string(static_cast<size_t>(c.length), '5'));
    EXPECT_EQ(decimal::store(result, {c.magnitude, 0, false}, false), Sign::kPositive) << c.expected;
    EXPECT_EQ(result.bytes(), c.expected);
    EXPECT_TRUE(result.fence_intact());
  }
}

// Digits go in two at a time: every length, odd or even, keeps exactly the
// value's last digits, and only all of them 0 makes the result zero.
TEST(DecimalStore, LastDigitsOfEveryLength) {
  std::mt19937_64 random(77);
  for (int length = 1; length <= 20; ++length) {
    for (int round = 0; round < 100; ++round) {
      const unsigned long long magnitude = round < 3 ? round * 1000ull : random() >> (round % 64);
      std::string digits = std::to_string(magnitude);
      digits = std::string(30 - digits.size(), '0') + digits;
      const std::string expected = digits.substr(digits.size() - static_cast<size_t>(length));
      const bool zero = expected.find_first_not_of('0') == std::string::npos;
      TestField result = Num(std::string(static_cast<size_t>(length), '5'));
      EXPECT_EQ(decimal::store(result, {magnitude, 0, true}, false), zero ? Sign::kZero : Sign::kNegative)
          << magnitude << " in " << length;
      const std::string stored = result.bytes();
      EXPECT_EQ(stored.substr(0, stored.size() - 1), expected.substr(0, expected.size() - 1));
      EXPECT_EQ(zoned::last_digit_of(stored.back()), expected.back() - '0');
      EXPECT_TRUE(result.fence_intact());
      if (length <= fast::kWordDigits) {
        TestField word = Num(std::string(static_cast<size_t>(length), '5'));
        EXPECT_EQ(fast::store_low_digits(word, length, magnitude, false, true), zero ? Sign::kZero : Sign::kNegative);
        EXPECT_EQ(word.bytes(), stored) << magnitude << " in " << length;
        EXPECT_TRUE(word.fence_intact());
      }
    }
  }
}

}  // namespace
}  // namespace fw
