// A record's layout as a program declares it once: the fields placed on an
// output record first filled with blanks, or the character fields taken in
// from an input record. What a layout takes is worked out once, not for
// every record: fields that cover every byte of an output record leave no
// blank of the fill standing, so the fill is left out; fields that follow
// one another both in the record and in storage go as one copy.
#pragma once

#include <initializer_list>
#include <vector>

#include "framework/fields/field.h"

namespace fw {

// Runs of bytes between a record and storage, in the order declared, each
// joined to the run before it where both go on where that one ended.
class RecordCopies {
 public:
  struct Copy {
    int offset;     // in the record
    char* storage;  // a field's bytes
    int length;
  };
  void add(int offset, char* storage, int length);
  const std::vector<Copy>& copies() const { return copies_; }

 private:
  std::vector<Copy> copies_;
};

// One field of an output record and its position (1-based).
struct Placement {
  int position;
  FieldRef field;
};

// An output record: its fields placed in order on a record of
// `record_length` blanks, as fill and place would build it. The fields
// must outlive the layout (they are the program's own).
class OutputRecord {
 public:
  OutputRecord(int record_length, std::initializer_list<Placement> placements);

  int record_length() const { return record_length_; }
  // False when every byte of the record comes from a field.
  bool needs_blank_fill() const { return blank_fill_; }
  // The places alone, in order: on a record filled with blanks, or on any
  // record when no blank fill is needed.
  void place_fields(char* record) const;

 private:
  int record_length_;
  bool blank_fill_ = true;
  RecordCopies copies_;
};

// One character field taken in from `length` bytes at `position` (1-based).
struct CharacterPart {
  int position;
  int length;
  FieldRef field;
};

// Character fields taken in from a record in order, as take_in_character
// takes each in (a field longer than its part is blank-padded).
class CharacterTakeIn {
 public:
  CharacterTakeIn() = default;
  CharacterTakeIn(std::initializer_list<CharacterPart> parts);

  bool empty() const { return copies_.copies().empty() && padded_.empty(); }
  void take_in(const char* record) const;

 private:
  RecordCopies copies_;                // parts as long as their fields
  std::vector<CharacterPart> padded_;  // the others, after them
};

}  // namespace fw
