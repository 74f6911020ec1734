// What section-join does with the range of the combine parameters: which
// records of INFILE1 it copies, how it reads the bounds, and what becomes
// of the last byte of the INFILE2 it extends. section-join's cycle copies
// by this rule; SYSCB2, which must know what a join will add before it
// starts one, asks it instead of working it out again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "framework/fields/field.h"
#include "framework/files/record_file.h"
#include "layouts/parameter_record.h"

namespace join_range {

constexpr int kRecordLength = 512;  // of INFILE1 and INFILE2

// The running byte total holds 9 digits: at 1,000,000,000 it would start
// again, so no record from there on is copied.
constexpr int64_t kTotalLimit = 1'000'000'000;

// Byte totals, inclusive.
struct Bounds {
  int64_t lower = 0;
  int64_t upper = 0;
};

// Record k of INFILE1 (counting from 1), whose running total is 512 × k,
// is copied exactly when lower ≤ 512 × k ≤ upper.
constexpr bool copies(int64_t total, Bounds bounds) {
  return total < kTotalLimit && bounds.lower <= total && total <= bounds.upper;
}

// The first record (counting from 1) that a join copies, when it copies
// any.
constexpr int64_t first_record_copied(Bounds bounds) {
  return std::max<int64_t>(1, (bounds.lower + kRecordLength - 1) / kRecordLength);
}

// How many records a join copies from an INFILE1 of `input_bytes`: of its
// whole records only, since a shorter last piece is never copied.
constexpr int64_t records_copied(Bounds bounds, int64_t input_bytes) {
  const int64_t records = std::min(input_bytes / kRecordLength, (kTotalLimit - 1) / kRecordLength);
  const int64_t first = first_record_copied(bounds);
  const int64_t last = std::min(records, bounds.upper / kRecordLength);
  return last >= first ? last - first + 1 : 0;
}

// The bounds of the combine parameters at the start of `record` (the
// file's first bytes), taken in as section-join takes them in: false when
// the record is shorter than section-join's view of it, or a bound is not
// a number that a 9-digit field takes in.
inline bool read_bounds(std::string_view record, Bounds* bounds) {
  if (record.size() < static_cast<size_t>(parameter_record::kViewLength)) return false;
  fw::Number<9> lower, upper;
  using namespace parameter_record::combine;
  if (fw::take_in_numeric(record.data(), kLowerBound.position, kLowerBound.length, lower) != fw::Outcome::kOk ||
      fw::take_in_numeric(record.data(), kUpperBound.position, kUpperBound.length, upper) != fw::Outcome::kOk)
    return false;
  *bounds = {fw::whole_value(lower), fw::whole_value(upper)};
  return true;
}

// Whether a join that copies `records` records onto an INFILE2 of `size`
// bytes ending in `last_byte` writes its first record over that byte.
constexpr bool overwrites_last_byte(int64_t size, char last_byte, int64_t records) {
  return records > 0 && fw::end_mark_gives_way(size, last_byte, kRecordLength);
}

}  // namespace join_range
