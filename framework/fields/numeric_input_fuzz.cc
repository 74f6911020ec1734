// Feeds arbitrary record bytes to the numeric reading for every field shape
// (1 to 15 digits, 0 to all of them decimal places) and checks that the
// field stays a valid number, that a failed reading leaves it as it was, and
// that nothing outside the field is written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/fields/field.h"

namespace {

constexpr int kGuard = 8;
constexpr int kMaxLength = 15;
constexpr char kGuardByte = '\x7f';

bool valid_last_byte(char byte) { return (byte >= '0' && byte <= '9') || byte == '}' || (byte >= 'J' && byte <= 'R'); }

bool valid_number(const char* bytes, int length) {
  for (int i = 0; i + 1 < length; ++i)
    if (bytes[i] < '0' || bytes[i] > '9') return false;
  return valid_last_byte(bytes[length - 1]);
}

void check(bool condition) {
  if (!condition) std::abort();
}

void check_shape(const char* record, int size, int length, int decimals) {
  char storage[kGuard + kMaxLength + kGuard];
  std::memset(storage, kGuardByte, sizeof storage);
  char* bytes = storage + kGuard;
  // A previous value with a negative sign, to tell unchanged from rewritten.
  std::memset(bytes, '3', static_cast<size_t>(length));
  bytes[length - 1] = 'L';
  char before[kMaxLength];
  std::memcpy(before, bytes, static_cast<size_t>(length));

  const fw::Outcome outcome = fw::take_in_numeric(record, 1, size, fw::FieldRef(bytes, length, decimals));

  for (int i = 0; i < kGuard; ++i) check(storage[i] == kGuardByte);
  for (char* p = bytes + length; p < storage + sizeof storage; ++p) check(*p == kGuardByte);
  if (outcome == fw::Outcome::kOk) {
    check(valid_number(bytes, length));
  } else {
    check(outcome == fw::Outcome::kInvalidNumeric);
    check(std::memcmp(before, bytes, static_cast<size_t>(length)) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const char* record = reinterpret_cast<const char*>(data);
  for (int length = 1; length <= kMaxLength; ++length)
    for (int decimals = 0; decimals <= length; ++decimals)
      check_shape(record, static_cast<int>(size), length, decimals);
  return 0;
}
