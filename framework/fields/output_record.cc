/*
 * Works out once, at construction, whether the placed fields leave any byte of the record
 * uncovered.
 */
#include "framework/fields/output_record.h"

#include <algorithm>

namespace fw {

OutputRecord::OutputRecord(int record_length, std::initializer_list<Placement> placements)
    : record_length_(record_length), placements_(placements) {
  std::vector<bool> covered(static_cast<size_t>(std::max(record_length, 0)), false);
  for (const Placement& placement : placements_) {
    const int offset = placement.position - 1;
    // Clipped to the record at both ends; a field of 10 at position 1 marks only 8 of 8.
    for (int i = std::max(offset, 0); i < std::min(offset + placement.field.length(), record_length); ++i)
      covered[static_cast<size_t>(i)] = true;
  }
  blank_fill_ = !std::all_of(covered.begin(), covered.end(), [](bool byte_covered) { return byte_covered; });
}

}  // namespace fw
