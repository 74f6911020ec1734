/*
 * Checks that OutputRecord on the way out and CharacterTakeIn on the way in leave the same bytes
 * as the single calls fill, place and take_in_character. Each case does the work twice from equal
 * starting bytes, once by hand and once through the layout object, and compares the two strings
 * whole. The tables vary how the fields lie in storage and in the record.
 */
#include "framework/fields/record_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/fields/field.h"

namespace fw {
namespace {

// Fields over one run of storage, so that fields declared back to back lie
// back to back, as a program's do: each case names them by offset there.
struct Span {
  int storage_offset;
  int length;
  // Counted from 1, while storage_offset counts from 0.
  int position;
};

// blank_fill is true where some record position is covered by no span: 7 bytes at 1 and 8 bytes at
// 9 leave position 8 open, while 10 bytes at 1 and 10 at 7 cover 1 to 16.
struct LayoutCase {
  const char* name;
  int record_length;
  std::vector<Span> spans;
  bool blank_fill;
};

// What fill and place give, field by field.
std::string placed_by_hand(const LayoutCase& c, std::vector<FieldRef>& fields) {
  // The eight bytes behind the record are compared too, so the case of a 10-byte field in a record
  // of 8 also shows what happens past the end.
  std::string record(static_cast<size_t>(c.record_length) + 8, '#');
  fill(record.data(), c.record_length, ' ');
  // Table order matters where spans share record positions.
  for (size_t i = 0; i < fields.size(); ++i) place(record.data(), c.spans[i].position, fields[i]);
  return record;
}

TEST(OutputRecord, BuildsWhatFillAndPlaceBuildAndFillsOnlyWhereAFieldLeavesABlank) {
  // clang-format off
  const LayoutCase cases[] = {
      {"two halves back to back",      16, {{0, 8, 1}, {8, 8, 9}},           false},
      {"halves apart in storage",      16, {{0, 8, 1}, {10, 8, 9}},          false},
      {"halves swapped",               16, {{8, 8, 1}, {0, 8, 9}},           false},
      {"a gap in the record",          16, {{0, 7, 1}, {7, 8, 9}},           true},
      {"the last byte left",           16, {{0, 15, 1}},                     true},
      {"a field over another",         16, {{0, 16, 1}, {20, 4, 5}},         false},
      {"overlap covers the gap",       16, {{0, 10, 1}, {10, 10, 7}},        false},
      {"one field past the end",       8,  {{0, 10, 1}},                     false},
      {"no fields",                    8,  {},                               true},
  };
  // clang-format on
  for (const LayoutCase& c : cases) {
    std::string storage;
    // Every span lies within the first 26 bytes, which are all different, so a byte taken from the
    // wrong place shows. The string must be complete before the fields point into it, as growing
    // may move its bytes.
    for (int i = 0; i < 32; ++i) storage += static_cast<char>('a' + i % 26);
    std::vector<FieldRef> fields;
    for (const Span& span : c.spans) fields.emplace_back(storage.data() + span.storage_offset, span.length);
    std::vector<Placement> placements;
    for (size_t i = 0; i < fields.size(); ++i) placements.push_back({c.spans[i].position, fields[i]});

    // initializer_list from the table: built the way a program declares one.
    OutputRecord layout = [&] {
      // An initializer_list cannot get its size at run time, hence one branch for each count. The
      // default passes exactly two placements, so a case with three spans needs a branch of its
      // own.
      switch (placements.size()) {
        case 0: return OutputRecord(c.record_length, {});
        case 1: return OutputRecord(c.record_length, {placements[0]});
        default: return OutputRecord(c.record_length, {placements[0], placements[1]});
      }
    }();
    EXPECT_EQ(layout.needs_blank_fill(), c.blank_fill) << c.name;

    // On a record of leftovers, as an output buffer holds them.
    std::string built(static_cast<size_t>(c.record_length) + 8, '#');
    // Filling only on request means that a wrong "no" leaves '#' in the gap, which the comparison
    // then finds.
    if (layout.needs_blank_fill()) fill(built.data(), c.record_length, ' ');
    layout.place_fields(built.data());
    EXPECT_EQ(built, placed_by_hand(c, fields)) << c.name;
  }
}

TEST(CharacterTakeIn, TakesInWhatTakeInCharacterTakesIn) {
  const std::string record = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  struct Part {
    int storage_offset;
    int field_length;
    int position;
    int length;
  };
  struct Case {
    const char* name;
    std::vector<Part> parts;
  };
  // clang-format off
  const Case cases[] = {
      {"two halves back to back", {{0, 16, 1, 16}, {16, 16, 17, 16}}},
      {"halves swapped",          {{16, 16, 1, 16}, {0, 16, 17, 16}}},
      {"a short part padded",     {{0, 8, 1, 5}, {8, 8, 9, 8}}},
      {"a long part cut",         {{0, 4, 1, 9}, {4, 8, 10, 8}}},
      {"fields sharing bytes",    {{0, 8, 1, 8}, {4, 8, 20, 3}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string by_hand(40, '.');
    std::string by_layout(40, '.');
    std::vector<CharacterPart> parts;
    for (const Part& part : c.parts) {
      // For "fields sharing bytes" the second part, "TUV", goes in at offset 4 over the first, and
      // its field is padded to 8: the storage begins "ABCDTUV" and five blanks follow.
      take_in_character(record.data(), part.position, part.length,
                        FieldRef(by_hand.data() + part.storage_offset, part.field_length));
      parts.push_back(
          {part.position, part.length, FieldRef(by_layout.data() + part.storage_offset, part.field_length)});
    }
    // Both parts are read without a check, so each case must list two.
    const CharacterTakeIn take_in = CharacterTakeIn({parts[0], parts[1]});
    take_in.take_in(record.data());
    EXPECT_EQ(by_layout, by_hand) << c.name;
  }
}

}  // namespace
}  // namespace fw
