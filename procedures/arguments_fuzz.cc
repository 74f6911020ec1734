// Any argument is either refused with a reason or parsed into names that
// hold what a DOS name may hold: a name of at most 8 characters, a point and
// at most 3 more, of the characters DOS allows, without blanks; a name
// without an extension keeps the final point that tells the batch programs
// to add none. The first byte picks the parser (SYSDV2, SYSDV3, SYSDV5,
// DIR3, SYSCB2), the rest is the argument.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "procedures/arguments.h"

namespace {

using namespace procedures;

void require(bool holds) {
  if (!holds) std::abort();
}

// A name as a DOS path gives it to the batch programs.
void check_dos_name(const std::string& dos_name) {
  require(!dos_name.empty() && dos_name.find(' ') == std::string::npos);
  const std::string name = shown_name(dos_name);
  require(check_file_name(name).ok());
  require((name.find('.') == std::string::npos) == (dos_name.back() == '.'));
  const std::string capitals = in_capitals(dos_name);
  require(capitals.size() == dos_name.size() && same_name(capitals, dos_name));
  for (char c : capitals) require(!(c >= 'a' && c <= 'z'));
}

// The name as the path ends in it: a name without a point gets one.
std::string dos_name_of(const FileToDivide& file) {
  return file.file_name + (file.file_name.find('.') == std::string::npos ? "." : "");
}

void check_file_to_divide(const FileToDivide& file) {
  require(check_file_name(file.file_name).ok());
  const std::string dos_name = dos_name_of(file);
  require(file.dos_path.size() >= dos_name.size());
  require(file.dos_path.compare(file.dos_path.size() - dos_name.size(), dos_name.size(), dos_name) == 0);
  require(file.dos_path.find(' ') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view argument(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string refusal;
  switch (data[0] % 5) {
    case 0: {
      FileToDivide file;
      refusal = parse_path_argument(argument, &file).why();
      if (refusal.empty()) {
        check_file_to_divide(file);
        require(file.drive_type == 2 || file.drive_type == 3);
        // The folder and the name: "C:\DATA\BIG.DAT", never "BIG.DAT" alone.
        const size_t name_at = file.dos_path.size() - dos_name_of(file).size();
        require(name_at > 0 && (file.dos_path[name_at - 1] == '\\' || file.dos_path[name_at - 1] == ':'));
      }
      break;
    }
    case 1:
    case 2: {
      FileToDivide file;
      const int drive_type = data[0] % 5 == 1 ? 1 : 4;
      refusal = parse_name_argument(argument, drive_type, &file).why();
      if (refusal.empty()) {
        check_file_to_divide(file);
        check_dos_name(file.dos_path);
        require(file.drive_type == drive_type && file.file_name == shown_name(file.dos_path));
      }
      break;
    }
    case 3: {
      std::string name;
      refusal = parse_listing_argument(argument, &name).why();
      if (refusal.empty()) require(check_file_name(name).ok() && name.find(' ') == std::string::npos);
      break;
    }
    default: {
      FilesToJoin files;
      refusal = parse_combine_argument(argument, &files).why();
      if (refusal.empty()) {
        check_dos_name(files.from);
        check_dos_name(files.to);
      }
      break;
    }
  }
  // An empty argument is refused, with its reason.
  require(!refusal.empty() || size > 1);
  return 0;
}
