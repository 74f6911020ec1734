// An output record's layout, as a program declares it once: its fields,
// each placed at its position, in order, on a record first filled with
// blanks. Whether the fields cover every byte of the record is worked out
// here, once, rather than for every record: where they do, no blank of the
// fill would be left standing, and the fill is left out.
#pragma once

#include <initializer_list>
#include <vector>

#include "framework/fields/field.h"

namespace fw {

// One field of an output record and its position (1-based).
struct Placement {
  int position;
  FieldRef field;
};

class OutputRecord {
 public:
  // The fields must outlive the layout (they are the program's own).
  OutputRecord(int record_length, std::initializer_list<Placement> placements);

  int record_length() const { return record_length_; }
  // False when every byte of the record comes from a field.
  bool needs_blank_fill() const { return blank_fill_; }
  // The places alone, in the order declared (a field placed over another
  // wins): on a record filled with blanks, or on any record when no blank
  // fill is needed.
  void place_fields(char* record) const {
    for (const Placement& placement : placements_) place(record, placement.position, placement.field);
  }

 private:
  int record_length_;
  std::vector<Placement> placements_;
  bool blank_fill_ = true;
};

}  // namespace fw
