/*
 * Turns two digit fields of a request into byte bounds, then into a range of 512-byte records,
 * which is finally cut to what one section holds.
 */
#include "procedures/join_request.h"

#include <algorithm>

#include "divide-prompt/parameter_record.h"
#include "procedures/job_record.h"

namespace procedures {

namespace {

bool number_at(std::string_view text, parameter_record::Span span, int64_t* value) {
  if (static_cast<int64_t>(text.size()) < span.position - 1 + span.length) return false;
  *value = 0;
  for (int i = 0; i < span.length; ++i) {
    char c = text[span.position - 1 + i];
    // On a refusal here *value keeps the digits read so far.
    if (c < '0' || c > '9') return false;
    *value = *value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

bool parse_join_bounds(std::string_view request, JoinBounds* bounds) {
  return number_at(request, parameter_record::combine::kLowerBound, &bounds->lower) &&
         number_at(request, parameter_record::combine::kUpperBound, &bounds->upper);
}

RecordRange records_of(const JoinBounds& bounds) {
  RecordRange range;
  // Rounds up: lower 513 gives record 2. Lower 0 would round to record 0, hence the floor of 1.
  range.first = bounds.lower <= kRecordBytes ? 1 : (bounds.lower + kRecordBytes - 1) / kRecordBytes;
  int64_t last = bounds.upper / kRecordBytes;
  range.count = last >= range.first ? last - range.first + 1 : 0;
  return range;
}

RecordRange records_in(const JoinBounds& bounds, int64_t section_size) {
  RecordRange range = records_of(bounds);
  // An empty range stays empty, since last is then at most first - 1. A section of 1000 bytes
  // holds one whole record.
  int64_t last = std::min(range.first + range.count - 1, section_size / kRecordBytes);
  range.count = last >= range.first ? last - range.first + 1 : 0;
  return range;
}

}  // namespace procedures
