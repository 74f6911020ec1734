// Drive A: as the procedures use it: the host folder of DOS_DRIVE_A (a
// mounted diskette, a stick, or any folder), what it can take, and the
// drive types that the divide request names.
#pragma once

#include <cstdint>
#include <string>

namespace procedures {

struct DriveType {
  int number;            // 1 to 4, as entered on the divide screen
  const char* wording;   // as the divide screen names it
  int64_t capacity;      // bytes of a formatted diskette of that kind
};
const DriveType& drive_type(int number);

// The host folder of drive A:, as the file services map it, or "" when
// DOS_DRIVE_A is not set.
std::string drive_a_folder();

// The state of the folder for writing `needed` more bytes in files of the
// given sizes: "" when they fit, else what is wrong (missing, not a folder,
// write-protected, too little free space).
struct SpaceNeeded {
  int64_t new_bytes[3] = {0, 0, 0};  // the files to be written
  int64_t old_bytes[3] = {0, 0, 0};  // what they replace on the diskette
};
std::string check_drive_for_writing(const std::string& folder, const SpaceNeeded& space);

// A note when the folder is the root of a diskette-sized medium whose size
// does not match the drive type; "" when it matches or the host cannot tell
// (a folder on a larger disk).
std::string capacity_note(const std::string& folder, const DriveType& type);

}  // namespace procedures
