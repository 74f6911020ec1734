// Any bytes as DVPARM, read as record 1 the way the batch programs read it
// (record length 12 with the split view, 50 with the combine view), through
// the real record file, its halts answered with CONTINUE: the record is
// found exactly when the file holds a whole record; a found record's
// character fields are its bytes; each number is either taken in under the
// numeric input rule, in zoned form, or keeps its zeros after halt 29; a
// file too short for a record halts 81 and counts as not found; no other
// halt occurs, and the run never needs more than the operator's CONTINUE.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "divide-prompt/parameter_record.h"
#include "framework/console/scripted_console.h"
#include "framework/cycle/program.h"
#include "framework/cycle/run.h"
#include "framework/files/record_file.h"
#include "framework/files/testing/memory_file_system.h"
#include "framework/unwind.h"

namespace {

using parameter_record::Span;

constexpr int kNotFound = 50;

void check(bool holds) {
  if (!holds) std::abort();
}

class ParameterReader : public fw::Program {
 public:
  explicit ParameterReader(int length) : file_({"DVPARM", fw::FileUse::kInput, length}) {}
  std::vector<fw::File*> files() override { return {&file_}; }
  void detail_calculations(fw::Run&) override {}
  fw::RecordFile& file() { return file_; }

 private:
  fw::RecordFile file_;
};

// A field of a view, with what the record says it should become.
struct ViewField {
  Span span;
  fw::FieldRef field;
  std::string initial;
};

bool zoned(std::string_view digits) {
  for (size_t i = 0; i + 1 < digits.size(); ++i)
    if (digits[i] < '0' || digits[i] > '9') return false;
  char last = digits.back();
  return (last >= '0' && last <= '9') || last == '}' || (last >= 'J' && last <= 'R');
}

// Reads record 1 with `length` and the view's fields, then checks them.
void read_view(const std::string& bytes, int length, std::vector<ViewField> fields) {
  fw::testing::MemoryFileSystem fs;
  fs.files["DVPARM.DAT"] = bytes;
  fw::ScriptedConsole console(std::string(16, '0'));
  fw::Platform platform;
  platform.console = &console;
  platform.file_system = &fs;
  ParameterReader program(length);
  fw::Run run(program, platform);
  for (ViewField& f : fields) f.initial.assign(f.field.data(), f.field.length());
  program.file().record_types.push_back({{}, 0, [&](fw::Run& r, const char* record) {
                                           for (const ViewField& f : fields) {
                                             if (f.field.numeric()) {
                                               r.take_in_numeric(record, f.span.position, f.span.length, f.field);
                                             } else {
                                               r.take_in_character(record, f.span.position, f.span.length, f.field);
                                             }
                                           }
                                         }});
  fw::Number<1> one(1);
  try {
    program.file().open(run);
    program.file().read_by_number(run, one, kNotFound);
    program.file().close(run);
  } catch (...) {
    std::abort();  // CONTINUE was always at hand: nothing may unwind
  }

  const size_t whole = static_cast<size_t>(length);
  const bool found = bytes.size() >= whole;
  const bool short_record = !found && !bytes.empty() && !(bytes.size() == 1 && bytes[0] == '\x1A');
  check(run.on(kNotFound) == !found);

  int expected_29 = 0;
  for (const ViewField& f : fields) {
    std::string_view now(f.field.data(), f.field.length());
    if (!found) {
      check(now == f.initial);
      continue;
    }
    std::string_view source(bytes.data() + f.span.position - 1, f.span.length);
    if (!f.field.numeric()) {
      check(now == source);
      continue;
    }
    std::string scratch(f.initial);
    fw::FieldRef taken(scratch.data(), f.field.length(), f.field.decimals());
    if (fw::take_in_numeric(bytes.data(), f.span.position, f.span.length, taken) == fw::Outcome::kOk) {
      check(now == scratch);
      check(zoned(now));
      bool digits_only = source.find_first_not_of("0123456789") == std::string_view::npos;
      if (digits_only) check(now == source);
    } else {
      check(now == f.initial);
      ++expected_29;
    }
  }

  int halts_29 = 0, halts_81 = 0;
  for (const std::string& entry : console.log()) {
    if (entry.rfind("24|", 0) != 0) continue;
    if (entry.find("HALT EXIT #: 29") != std::string::npos) {
      ++halts_29;
    } else if (entry.find("HALT EXIT #: 81    FILE NAME: DVPARM") != std::string::npos) {
      ++halts_81;
    } else {
      std::abort();
    }
  }
  check(halts_29 == expected_29);
  check(halts_81 == (short_record ? 1 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    using namespace parameter_record::split_view;
    fw::Chars<8> name;
    fw::Chars<3> extension;
    fw::Number<1> digit;
    read_view(bytes, parameter_record::kSplitViewLength,
              {{kName, name, {}}, {kExtension, extension, {}}, {kDigit, digit, {}}});
  }
  {
    using namespace parameter_record::combine;
    fw::Chars<8> from_name, to_name;
    fw::Chars<3> from_extension, to_extension;
    fw::Number<9> lower, upper, third;
    read_view(bytes, parameter_record::kViewLength,
              {{kFromName, from_name, {}},
               {kFromExtension, from_extension, {}},
               {kLowerBound, lower, {}},
               {kUpperBound, upper, {}},
               {kToName, to_name, {}},
               {kToExtension, to_extension, {}},
               {kThirdNumber, third, {}}});
  }
  return 0;
}
