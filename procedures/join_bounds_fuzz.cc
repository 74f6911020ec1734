// Any request is either refused or gives bounds of nine digits each, whose
// records lie inside every section and are none exactly when the bounds
// select none.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "procedures/job_record.h"
#include "procedures/join_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view request(reinterpret_cast<const char*>(data), size);
  procedures::JoinBounds bounds;
  if (!procedures::parse_join_bounds(request, &bounds)) return 0;
  if (bounds.lower < 0 || bounds.lower > 999999999 || bounds.upper < 0 || bounds.upper > 999999999) std::abort();
  const procedures::RecordRange any = procedures::records_of(bounds);
  if (any.first < 1 || any.count < 0) std::abort();
  if ((any.count == 0) != (bounds.upper < procedures::kRecordBytes * any.first)) std::abort();
  for (int64_t section : {int64_t{0}, int64_t{512}, int64_t{1000}, procedures::kSectionBytes, procedures::kLargestSection}) {
    procedures::RecordRange in = procedures::records_in(bounds, section);
    if (in.count < 0 || in.count > any.count) std::abort();
    if (in.count > 0 && (in.first != any.first || (in.first + in.count - 1) * procedures::kRecordBytes > section))
      std::abort();
  }
  return 0;
}
