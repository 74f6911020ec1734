#include "framework/cycle/file.h"

#include <algorithm>

#include "framework/cycle/run.h"

namespace fw {

File::File(std::string_view name) {
  name_.fill(' ');
  std::copy_n(name.begin(), std::min<size_t>(name.size(), name_.size()), name_.begin());
}

void File::abandon(Run& run) {
  try {
    flush(run);
  } catch (...) {
  }
  try {
    close(run);
  } catch (...) {
  }
}

std::string File::name() const {
  std::string_view name = name8();
  return std::string(name.substr(0, name.find_last_not_of(' ') + 1));
}

void File::identify_by_tests(Run& run) {
  selected_ = nullptr;
  // A file that declares no record types has no identification routine:
  // nothing to select, nothing to halt for.
  if (record_types.empty()) return;
  for (const RecordType& type : record_types) {
    // A type without tests (a file of one kind of record) takes every
    // record without looking at it.
    if (!type.tests.empty()) {
      const char* data = record();
      if (data == nullptr || !fw::identify(data, type.tests.data(), static_cast<int>(type.tests.size()))) continue;
    }
    selected_ = &type;
    if (type.indicator != ind::kDummy) run.set(type.indicator);
    return;
  }
  run.halt(HaltCode::kUnidentifiedRecord, this);
}

std::vector<int> File::record_indicators() const {
  std::vector<int> numbers;
  for (const RecordType& type : record_types)
    if (type.indicator != ind::kDummy && std::find(numbers.begin(), numbers.end(), type.indicator) == numbers.end())
      numbers.push_back(type.indicator);
  return numbers;
}

}  // namespace fw
