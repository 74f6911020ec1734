// The byte bounds of a join as combine-prompt leaves them in its request,
// and the records of a section that they select: record k (1-based) of 512
// bytes is joined when lower <= 512 k <= upper, record 1 also for any lower
// bound up to 512.
#pragma once

#include <cstdint>
#include <string_view>

namespace procedures {

struct JoinBounds {
  int64_t lower = 0;
  int64_t upper = 0;
};

// The bounds in positions 12-29 of the request; false when they are not
// two fields of nine digits.
bool parse_join_bounds(std::string_view request, JoinBounds* bounds);

struct RecordRange {
  int64_t first = 1;  // 1-based
  int64_t count = 0;  // 0: none
};

// The records of the bounds, whatever the section's size: none when the
// bounds select none of any file (lower 999, upper 512).
RecordRange records_of(const JoinBounds& bounds);
// The records of the bounds that a section of `section_size` bytes holds.
RecordRange records_in(const JoinBounds& bounds, int64_t section_size);

}  // namespace procedures
