// Drive A: as the procedures use it: the folder that the host's drive map
// gives it (a mounted diskette, a stick, or any folder), what it can take,
// and the drive types that the divide request names.
#pragma once

#include <cstdint>
#include <string>

#include "procedures/drive_host.h"
#include "procedures/status.h"
#include "procedures/wording.h"

namespace procedures {

struct DriveType {
  int number;           // 1 to 4, as entered on the divide screen
  const char* wording;  // as the divide screen names it
  int64_t capacity;     // bytes of a formatted diskette of that kind
  int64_t file_bytes;   // what its file system leaves for files, freshly formatted
  int64_t cluster;      // the unit in which a file takes that room
};
const DriveType& drive_type(int number);

// Drive A: as a DOS path.
constexpr char kDriveA[] = "A:";

// The host folder of drive A:, or "" when the host maps no drive A:.
std::string drive_a_folder(DriveHost& host);

// Whether drive A: takes files of the given sizes: fails with what is
// wrong (missing, not a folder, write-protected, too little free space).
// A medium that tells no size at all (no blocks, as some FUSE file systems
// report) is taken without the free-space check, and *note says so.
struct SpaceNeeded {
  int64_t new_bytes[3] = {0, 0, 0};  // the files to be written
  int64_t old_bytes[3] = {0, 0, 0};  // what they replace on the diskette
};
Status check_drive_for_writing(DriveHost& host, const SpaceNeeded& space, std::string* note);

// Fails with why drive A: holds no diskette at all: its folder is where /etc/fstab
// mounts a medium and nothing is mounted there (what is under it is the
// host's own disk); succeeds when a diskette, or a plain folder, is there.
Status diskette_present(DriveHost& host);

// What drive A: holds for one section and its two companions: a diskette
// of the drive type, or the medium mounted on drive A:'s folder when it is
// larger than one (a stick); never the disk under a plain folder or an
// empty mount point.
struct SectionRoom {
  int64_t holds = 0;            // bytes for files
  bool medium = false;          // the medium's own size, not the drive type's
  int64_t largest_section = 0;  // the largest section file that fits beside its companions
  // A medium larger than any diskette (a stick, a folder on a disk) takes
  // the sections side by side; a diskette takes one.
  bool side_by_side = false;
};
SectionRoom section_room(DriveHost& host, const DriveType& type);

// Fails with why the sections of a file of `size` bytes cannot go onto drive A:, one
// of them larger than section_room() takes ("FILSEC6.DAT would be 4465152
// bytes, more than a diskette of drive type 2 ... holds ...; nothing was
// divided"); succeeds when every one fits.
Status sections_fit(DriveHost& host, const DriveType& type, int64_t size, const Wording& wording = {});

// A note when drive A: is the root of a diskette-sized medium whose size
// does not match the drive type; "" when it matches or the host cannot tell
// (a folder on a larger disk).
std::string capacity_note(DriveHost& host, const DriveType& type);

}  // namespace procedures
