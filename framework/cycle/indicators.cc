#include "framework/cycle/indicators.h"

#include <cstddef>

namespace fw {

namespace {
constexpr uint8_t kEndOperator = 0xFF;
constexpr uint8_t kOrOperator = 1;
constexpr size_t kEntrySize = 4;

// An entry's value: a plain entry asks for a non-zero byte, a negated one for
// any byte but 1. An indicator number beyond the table counts as off, so a
// malformed list can never read past it.
bool entry_value(const uint8_t* entry, const Indicators& indicators) {
  const int number = entry[2];
  const uint8_t byte = number < ind::kCount ? indicators.byte(number) : 0;
  return entry[1] != 0 ? byte != 1 : byte != 0;
}
}  // namespace

Indicators::Indicators() {
  flags_[ind::kLevelZero] = 1;
  flags_[ind::kFirstPage] = 1;
}

Conditions::Conditions() : entries_{kEndOperator, 0, 0, 0} {}

Conditions::Conditions(std::initializer_list<Term> terms) {
  entries_.reserve((terms.size() + 1) * kEntrySize);
  for (const Term& term : terms) {
    entries_.push_back(term.or_op ? kOrOperator : 0);
    entries_.push_back(term.negate ? 1 : 0);
    entries_.push_back(static_cast<uint8_t>(term.indicator));
    entries_.push_back(0);
  }
  entries_.insert(entries_.end(), {kEndOperator, 0, 0, 0});
}

bool Conditions::test(const Indicators& indicators) const { return test_conditions(entries_.data(), indicators); }

bool test_conditions(const uint8_t* entries, const Indicators& indicators) {
  if (entries[0] == kEndOperator) return true;
  bool result = entry_value(entries, indicators);
  for (const uint8_t* entry = entries + kEntrySize; entry[0] != kEndOperator; entry += kEntrySize) {
    if (entry[0] == kOrOperator) {
      if (result) return true;
      result = entry_value(entry, indicators);
    } else if (result) {
      result = entry_value(entry, indicators);
    }
  }
  return result;
}

}  // namespace fw
