// A field's place in a record that one program writes and another reads:
// its 1-based position and its length. The layouts of this folder are
// tables of spans, so that the writer and the reader take every position
// from the same line.
#pragma once

#include <cstring>
#include <string_view>

#include "framework/fields/field.h"

namespace layouts {

struct Span {
  int position;
  int length;
  constexpr int end() const { return position + length - 1; }  // the last position
  constexpr int next() const { return position + length; }     // the position after it
};

// Copies the field into its span of `record`, with all its characters,
// trailing blanks included; a longer field is cut at the span's end.
inline void put(char* record, Span span, fw::FieldRef field) {
  const int length = field.length() < span.length ? field.length() : span.length;
  std::memcpy(record + span.position - 1, field.data(), length);
}

// The same for a constant of the layout.
inline void put(char* record, Span span, std::string_view text) {
  const size_t length = text.size() < static_cast<size_t>(span.length) ? text.size() : span.length;
  std::memcpy(record + span.position - 1, text.data(), length);
}

}  // namespace layouts
