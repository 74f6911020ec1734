// Any request is either refused or gives bounds that a 9-digit signed
// field holds; the records a join copies from any section lie inside it, start
// at the first record copied, and are none of every section exactly when
// they are none of the largest.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "layouts/join_range.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view request(reinterpret_cast<const char*>(data), size);
  join_range::Bounds bounds;
  if (!join_range::read_bounds(request, &bounds)) return 0;
  // A sign overpunched on the last digit makes a bound negative.
  if (bounds.lower < -999999999 || bounds.lower > 999999999 || bounds.upper < -999999999 || bounds.upper > 999999999)
    std::abort();
  const int64_t first = join_range::first_record_copied(bounds);
  const int64_t any = join_range::records_copied(bounds, join_range::kTotalLimit);
  if (first < 1 || any < 0) std::abort();
  for (int64_t section : {int64_t{0}, int64_t{511}, int64_t{512}, int64_t{1000}, int64_t{1106944}, int64_t{9999872}}) {
    const int64_t copied = join_range::records_copied(bounds, section);
    if (copied < 0 || copied > any || (any == 0 && copied != 0)) std::abort();
    if (copied > 0 && (first + copied - 1) * join_range::kRecordLength > section) std::abort();
    // Every record copied is one that the rule copies.
    if (copied > 0 && (!join_range::copies(first * join_range::kRecordLength, bounds) ||
                       !join_range::copies((first + copied - 1) * join_range::kRecordLength, bounds)))
      std::abort();
  }
  return 0;
}
