// Drive A: as the procedures use it: the folder that the host's drive map
// gives it (a mounted diskette, a stick, or any folder), what it can take,
// and the drive types that the divide request names.
#pragma once

#include <cstdint>
#include <string>

#include "procedures/host.h"
#include "procedures/status.h"

namespace procedures {

struct DriveType {
  int number;            // 1 to 4, as entered on the divide screen
  const char* wording;   // as the divide screen names it
  int64_t capacity;      // bytes of a formatted diskette of that kind
};
const DriveType& drive_type(int number);

// Drive A: as a DOS path.
constexpr char kDriveA[] = "A:";

// The host folder of drive A:, or "" when the host maps no drive A:.
std::string drive_a_folder(Host& host);

// Whether drive A: takes files of the given sizes: fails with what is
// wrong (missing, not a folder, write-protected, too little free space).
struct SpaceNeeded {
  int64_t new_bytes[3] = {0, 0, 0};  // the files to be written
  int64_t old_bytes[3] = {0, 0, 0};  // what they replace on the diskette
};
Status check_drive_for_writing(Host& host, const SpaceNeeded& space);

// A note when drive A: is the root of a diskette-sized medium whose size
// does not match the drive type; "" when it matches or the host cannot tell
// (a folder on a larger disk).
std::string capacity_note(Host& host, const DriveType& type);

}  // namespace procedures
