// The field types refuse at compile time what the data model does not
// allow: a numeric field of no digits or more than 15, or with more
// decimals than digits, is not a type.
#include <gtest/gtest.h>

#include "framework/fields/field.h"

namespace fw {
namespace {

template <int N, int D>
concept NumberAllowed = requires {
  typename Number<N, D>;
};
template <int Count, int Length, int Decimals>
concept ArrayAllowed = requires {
  typename Array<Count, Length, Decimals>;
};

static_assert(NumberAllowed<1, 0> && NumberAllowed<15, 0> && NumberAllowed<15, 15> && NumberAllowed<9, 2>);
static_assert(!NumberAllowed<16, 0>, "more than 15 digits");
static_assert(!NumberAllowed<30, 15>, "15 integer and 15 decimal digits in one field");
static_assert(!NumberAllowed<5, 6>, "more decimals than digits");
static_assert(!NumberAllowed<0, 0> && !NumberAllowed<3, -1>);

static_assert(ArrayAllowed<40, 40, kCharacter> && ArrayAllowed<3, 15, 15> && ArrayAllowed<1, 300, kCharacter>);
static_assert(!ArrayAllowed<3, 16, 0>, "numeric elements of more than 15 digits");
static_assert(!ArrayAllowed<3, 4, 5>, "elements with more decimals than digits");
static_assert(!ArrayAllowed<0, 4, 0> && !ArrayAllowed<3, 0, kCharacter>);

// The checks above are the test; this case only reports that they held.
TEST(FieldTypes, RefuseWhatTheDataModelDoesNotAllow) { SUCCEED(); }

}  // namespace
}  // namespace fw
