// Test fields over their own bytes, fenced by guard bytes so that a test can
// see any write outside the field.
#pragma once

#include <string>
#include <string_view>

#include "framework/fields/field.h"

namespace fw::testing {

class TestField {
 public:
  explicit TestField(std::string_view bytes, int decimals = kCharacter)
      : storage_(std::string(kGuard) + std::string(bytes) + std::string(kGuard)),
        length_(static_cast<int>(bytes.size())),
        decimals_(decimals) {}

  operator FieldRef() { return FieldRef(storage_.data() + kGuard.size(), length_, decimals_); }
  FieldRef ref() { return *this; }
  std::string bytes() const { return storage_.substr(kGuard.size(), static_cast<size_t>(length_)); }
  bool fence_intact() const {
    return std::string_view(storage_).substr(0, kGuard.size()) == kGuard &&
           std::string_view(storage_).substr(kGuard.size() + static_cast<size_t>(length_)) == kGuard;
  }

 private:
  static constexpr std::string_view kGuard = "\x7f\x7f\x7f\x7f";
  std::string storage_;
  int length_;
  int decimals_;
};

// A numeric field holding `digits` with `decimals` places.
inline TestField Num(std::string_view digits, int decimals = 0) { return TestField(digits, decimals); }
inline TestField Chr(std::string_view bytes) { return TestField(bytes); }

}  // namespace fw::testing
