// The section plan: how section-split divides a file into the section files
// FILSEC1 to FILSEC6, and so what every divide, check and join expects of
// them. section-split takes its six limits from here, the procedures and
// the jobs their sizes.
//
// Section n takes the 512-byte records whose running byte total lies above
// lower_limit(n) and at most upper_limit(n): the first five sections hold
// 2,162 records each when full, the sixth all the rest up to the largest
// total that section-split's 7-digit counter holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace section_plan {

constexpr int64_t kRecordBytes = 512;
constexpr int64_t kSectionBytes = 1106944;  // sections 1 to 5 when full: 2,162 records
constexpr int kMostSections = 6;
constexpr int64_t kLastLimit = 9999999;  // the largest running total of 7 digits
// The largest file that the six sections hold: 19,531 records.
constexpr int64_t kLargestDivided = kLastLimit / kRecordBytes * kRecordBytes;
// No section is larger than the largest file padded to a whole record.
constexpr int64_t kLargestSection = kLargestDivided;

// The running totals that section n (1-based) takes: above the lower limit,
// up to and including the upper one.
constexpr int64_t lower_limit(int n) { return (n - 1) * kSectionBytes; }
constexpr int64_t upper_limit(int n) { return n == kMostSections ? kLastLimit : n * kSectionBytes; }

static_assert(kSectionBytes % kRecordBytes == 0);
static_assert(kLargestDivided == 9999872);

// The section files that section-split makes of a file of `size` bytes:
// full ones but the last, which is padded up to a whole record and, as the
// sixth, takes all the rest.
inline std::vector<int64_t> planned_sections(int64_t size) {
  const int64_t padded = (size + kRecordBytes - 1) / kRecordBytes * kRecordBytes;
  std::vector<int64_t> sizes;
  for (int64_t left = padded; left > 0 || sizes.empty();) {
    const int64_t section = static_cast<int>(sizes.size()) + 1 == kMostSections ? left : std::min(kSectionBytes, left);
    sizes.push_back(section);
    left -= section;
  }
  return sizes;
}

}  // namespace section_plan
