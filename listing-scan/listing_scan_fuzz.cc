// listing-scan on any listing DIRIN: the input's first byte says whether
// its next nine bytes are the size column (positions 13-21) of the fifth
// line of a listing, the rest following as further lines, or whether the
// input is the whole listing. Every run, its halts answered with CONTINUE,
// appends to INFILE2 nothing but FF bytes and ends with status 0 or 4. A
// size column of digits and at least one blank, however placed, appends 1
// to 3548 of them; one of blanks then digits (right-aligned, as the listing has it)
// gives no halt and exactly the pad bytes that take the size to the next
// multiple of 3548 above it. (A column of other characters is no size, and
// what it gives is not bounded: a zoned sign in its last position, "1234J",
// reads as a negative size.)
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/console/scripted_console.h"
#include "framework/cycle/driver.h"
#include "framework/files/testing/memory_file_system.h"
#include "listing-scan/listing_scan.h"

namespace {

constexpr size_t kColumn = 9;
constexpr int64_t kPadBlock = 3548;

void require(bool holds) {
  if (!holds) std::abort();
}

bool digits_and_blanks(std::string_view column) {
  return column.find_first_not_of(" 0123456789") == std::string_view::npos;
}

// The size that a right-aligned column lists, or -1 for a column that is
// not one (all blanks list 0).
int64_t right_aligned_size(std::string_view column) {
  size_t digits = column.find_first_not_of(' ');
  if (digits == std::string_view::npos) return 0;
  if (digits == 0) return -1;
  int64_t size = 0;
  for (char c : column.substr(digits)) {
    if (c < '0' || c > '9') return -1;
    size = size * 10 + (c - '0');
  }
  return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool column_only = data[0] % 2 == 0 && input.size() >= kColumn;
  std::string dirin(input);
  int64_t listed = -1;
  bool a_number = false;
  if (column_only) {
    const std::string_view column = input.substr(0, kColumn);
    // Nine digits and no blank run the digit index past the column: the
    // statement halt for an index out of range, whatever CONTINUE gives.
    a_number = digits_and_blanks(column) && column.find(' ') != std::string_view::npos;
    if (a_number) listed = right_aligned_size(column);
    dirin = "\r\n Volume in drive A has no label\r\n Directory of  A:\\\r\n\r\nBIG      DAT" + std::string(column) +
            "  1-01-90  12:00a\r\n" + std::string(input.substr(kColumn));
  }

  fw::testing::MemoryFileSystem fs;
  fs.files["DIRIN.DAT"] = dirin;
  fs.files["DVPARM.DAT"] = "";
  fw::ScriptedConsole console(std::string(32, '0'));
  fw::Platform platform;
  platform.console = &console;
  platform.file_system = &fs;
  platform.date_mmddyy = 10190;
  ListingScan program;
  int status = -1;
  try {
    status = fw::drive(program, platform);
  } catch (...) {
    std::abort();  // the run ends with a status, whatever the listing holds
  }
  require(status == 0 || status == 4);

  const std::string& padded = fs.files["INFILE2.DAT"];
  require(padded.find_first_not_of('\xFF') == std::string::npos);
  if (a_number) require(status == 0 && !padded.empty() && padded.size() <= static_cast<size_t>(kPadBlock));
  if (listed >= 0) {
    require(status == 0 && console.reasons().empty());
    require(static_cast<int64_t>(padded.size()) == kPadBlock - listed % kPadBlock);
  }
  return 0;
}
