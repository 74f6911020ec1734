// Indicators 0 to 163 and conditioning lists.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace fw {

namespace ind {
constexpr int kDummy = 0;
constexpr int kLevelZero = 100;
constexpr int kControlLevel1 = 101;  // .. 109
constexpr int kLastRecord = 110;
constexpr int kHalt1 = 111;  // .. 119
constexpr int kMatchingRecord = 120;
constexpr int kExternal1 = 121;  // .. 128
constexpr int kOverflow1 = 129;  // .. 136
constexpr int kFirstPage = 137;
constexpr int kCommandKey1 = 138;  // .. 163 (cmd1 .. cmd26)
constexpr int kCommandKeyCount = 26;
constexpr int kCount = 164;
// A display file's indicator snapshot, and so every condition of a format,
// covers 0 to 162: all but the last command key.
constexpr int kSnapshotLast = 162;
}  // namespace ind

class Indicators {
 public:
  Indicators();  // level zero and first page on, all else off
  bool on(int number) const { return flags_[number] != 0; }
  uint8_t byte(int number) const { return flags_[number]; }
  void set(int number, bool value) { flags_[number] = value ? 1 : 0; }
  // Inclusive. Inline as one fill: the cycle clears two ranges every record.
  void set_range(int first, int last, bool value) {
    if (last >= first) std::memset(flags_.data() + first, value ? 1 : 0, static_cast<size_t>(last - first + 1));
  }
  const std::array<uint8_t, ind::kCount>& bytes() const { return flags_; }

 private:
  std::array<uint8_t, ind::kCount> flags_{};
};

// A conditioning list: 4-byte entries (operator 0 AND / 1 OR, negation flag,
// indicator number, zero), ended by an entry whose operator byte is FF.
class Conditions {
 public:
  struct Term {
    bool or_op;   // false: AND
    bool negate;  // true: asks for the indicator to be off
    int indicator;
  };
  Conditions();  // unconditioned: always true
  Conditions(std::initializer_list<Term> terms);
  static Conditions always() { return Conditions(); }
  // Single-indicator shorthands: when(20), unless(66).
  static Conditions when(int indicator) { return Conditions({{false, false, indicator}}); }
  static Conditions unless(int indicator) { return Conditions({{false, true, indicator}}); }

  const std::vector<uint8_t>& entries() const { return entries_; }
  bool test(const Indicators& indicators) const;

 private:
  std::vector<uint8_t> entries_;
};

// The test on raw entries, as stored.
bool test_conditions(const uint8_t* entries, const Indicators& indicators);

}  // namespace fw
