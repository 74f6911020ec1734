// The fast paths of compare and add against their general forms, over
// random fields that mix every kind of byte a field can hold: plain and
// negative digits, blanks, line feeds, bytes next to the digits, high bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "framework/fields/field.h"
#include "framework/fields/general.h"
#include "framework/fields/test_field.h"

namespace fw {
namespace {

using testing::TestField;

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
      text += plain && number(0, 9) != 0 ? static_cast<char>('0' + number(0, 9))
                                         : kBytes[number(0, sizeof kBytes - 2)];
    // Leading "0"s, as a short value in a long field has.
    if (number(0, 2) == 0) {
      const auto zeros = static_cast<size_t>(number(0, length));
      text.replace(0, zeros, zeros, '0');
    }
    return text;
  }

  // Lengths around the 18-digit word limit and the 1-byte switches, and
  // decimals up to beyond the length (or a character field).
  int length() { return number(0, 3) == 0 ? number(1, 20) : number(0, 1) ? 9 : 1; }
  int decimals(int length, bool character_allowed) {
    if (character_allowed && number(0, 3) == 0) return kCharacter;
    return number(0, 2) == 0 ? number(0, length + 1) : 0;
  }

 private:
  std::mt19937 random_;
};

TEST(FastPaths, CompareOrdersAsTheGeneralRules) {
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
    const int order = general::compare3(first, second);
    ASSERT_EQ(compare3(first, second), order)
        << "'" << a << "' (" << decimals << ") against '" << b << "' (" << second_decimals << ")";
    // The inline compare decides most of these by its own fast paths.
    ASSERT_EQ(compare(first, second, Condition::kLess), order < 0) << "'" << a << "' < '" << b << "'";
    ASSERT_EQ(compare(first, second, Condition::kEqual), order == 0) << "'" << a << "' = '" << b << "'";
  }
}

TEST(FastPaths, AddStoresAsTheGeneralPath) {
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
    TestField general(std::string(static_cast<size_t>(result_length), '?'), result_decimals);
    const bool half_adjust = random.number(0, 1) != 0;
    const Sign fast_sign = add(a, b, fast, half_adjust);
    const Sign general_sign = general::add(a, b, general, half_adjust);
    ASSERT_EQ(fast.bytes(), general.bytes()) << "'" << a.bytes() << "' + '" << b.bytes() << "'";
    ASSERT_EQ(fast_sign, general_sign) << "'" << a.bytes() << "' + '" << b.bytes() << "'";
    ASSERT_TRUE(fast.fence_intact());
  }
}

}  // namespace
}  // namespace fw
