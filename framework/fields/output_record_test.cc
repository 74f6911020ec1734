/*
 * Builds each record twice and expects the same bytes: once by a blank fill and a place for each
 * field, once through the layout, filling only when the layout asks for it. Each case also states
 * whether a fill should be needed. Both buffers start as "#", so a fill wrongly left out shows up
 * as a mark where a blank belongs.
 */
#include "framework/fields/output_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/fields/field.h"

namespace fw {
namespace {

// A field over `length` bytes of the test's storage, placed at `position`.
struct Span {
  int storage_offset;
  int length;
  int position;
};

struct Case {
  const char* name;
  int record_length;
  std::vector<Span> spans;
  bool blank_fill;
};

TEST(OutputRecord, BuildsWhatFillAndPlaceBuildAndFillsOnlyWhereAFieldLeavesABlank) {
  // clang-format off
  const Case cases[] = {
      {"two halves",              16, {{0, 8, 1}, {8, 8, 9}},    false},
      {"halves swapped",          16, {{8, 8, 9}, {0, 8, 1}},    false},
      {"a gap in the record",     16, {{0, 7, 1}, {7, 8, 9}},    true},
      {"the last byte left",      16, {{0, 15, 1}},              true},
      {"the first byte left",     16, {{0, 15, 2}},              true},
      {"a field over another",    16, {{0, 16, 1}, {20, 4, 5}},  false},
      {"overlap covers the gap",  16, {{0, 10, 1}, {10, 10, 7}}, false},
      {"one field past the end",  8,  {{0, 10, 1}},              false},
      {"no fields",               8,  {},                        true},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string storage;
    // The spans stay within the first 26 bytes, where every letter differs, so a field copied from
    // the wrong offset shows.
    for (int i = 0; i < 32; ++i) storage += static_cast<char>('a' + i % 26);
    std::vector<Placement> placements;
    for (const Span& span : c.spans)
      placements.push_back({span.position, FieldRef(storage.data() + span.storage_offset, span.length)});
    // An initializer list cannot be made from a vector, so each size is spelled out. A case with
    // more than two spans would need its own branch, as the default passes only the first two.
    const OutputRecord layout = [&] {
      switch (placements.size()) {
        case 0: return OutputRecord(c.record_length, {});
        case 1: return OutputRecord(c.record_length, {placements[0]});
        default: return OutputRecord(c.record_length, {placements[0], placements[1]});
      }
    }();
    EXPECT_EQ(layout.needs_blank_fill(), c.blank_fill) << c.name;

    // Eight spare bytes take what runs past the record: the field of 10 in a record of 8 writes
    // two of them, and both buffers must agree there too.
    std::string by_hand(static_cast<size_t>(c.record_length) + 8, '#');
    fill(by_hand.data(), c.record_length, ' ');
    for (const Placement& placement : placements) place(by_hand.data(), placement.position, placement.field);
    // On the leftovers of an earlier record, as an output buffer holds them.
    std::string built(static_cast<size_t>(c.record_length) + 8, '#');
    if (layout.needs_blank_fill()) fill(built.data(), c.record_length, ' ');
    layout.place_fields(built.data());
    EXPECT_EQ(built, by_hand) << c.name;
  }
}

}  // namespace
}  // namespace fw
