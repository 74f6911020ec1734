#include "framework/fields/record_layout.h"

#include <algorithm>
#include <cstring>

namespace fw {

void RecordCopies::add(int offset, char* storage, int length) {
  if (length <= 0) return;
  // Later runs still go after earlier ones, so a field placed over another
  // wins as it would placed on its own.
  if (!copies_.empty()) {
    Copy& last = copies_.back();
    if (last.offset + last.length == offset && last.storage + last.length == storage) {
      last.length += length;
      return;
    }
  }
  copies_.push_back({offset, storage, length});
}

OutputRecord::OutputRecord(int record_length, std::initializer_list<Placement> placements)
    : record_length_(record_length) {
  std::vector<bool> covered(static_cast<size_t>(std::max(record_length, 0)), false);
  for (const Placement& placement : placements) {
    const int offset = placement.position - 1;
    const int length = placement.field.length();
    for (int i = std::max(offset, 0); i < std::min(offset + length, record_length); ++i)
      covered[static_cast<size_t>(i)] = true;
    copies_.add(offset, placement.field.data(), length);
  }
  blank_fill_ = !std::all_of(covered.begin(), covered.end(), [](bool byte_covered) { return byte_covered; });
}

void OutputRecord::place_fields(char* record) const {
  for (const RecordCopies::Copy& copy : copies_.copies())
    std::memmove(record + copy.offset, copy.storage, static_cast<size_t>(copy.length));
}

// A part as long as its field is a plain copy, and may join others; the
// rest are taken in one by one. Fields apart from one another end the same
// whichever order they are taken in; a layout whose fields share bytes
// keeps its order as declared.
CharacterTakeIn::CharacterTakeIn(std::initializer_list<CharacterPart> parts) {
  auto overlap = [](FieldRef a, FieldRef b) {
    return a.data() < b.data() + b.length() && b.data() < a.data() + a.length();
  };
  bool shared_bytes = false;
  for (auto a = parts.begin(); a != parts.end(); ++a)
    for (auto b = a + 1; b != parts.end(); ++b) shared_bytes = shared_bytes || overlap(a->field, b->field);
  for (const CharacterPart& part : parts) {
    if (!shared_bytes && part.length == part.field.length())
      copies_.add(part.position - 1, part.field.data(), part.length);
    else
      padded_.push_back(part);
  }
}

void CharacterTakeIn::take_in(const char* record) const {
  for (const RecordCopies::Copy& copy : copies_.copies())
    std::memmove(copy.storage, record + copy.offset, static_cast<size_t>(copy.length));
  for (const CharacterPart& part : padded_) take_in_character(record, part.position, part.length, part.field);
}

}  // namespace fw
