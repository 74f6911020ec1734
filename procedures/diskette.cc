#include "procedures/diskette.h"

#include <cstring>

namespace procedures {

namespace {

// As the divide screen words them.
constexpr DriveType kDriveTypes[] = {
    {1, "5.25-inch drive, 1.2 MB", 1228800},
    {2, "3.5-inch drive, 1.44 MB", 1474560},
    {3, "3.5-inch drive, 1.44 MB", 1474560},
    {4, "3.5-inch drive, 2.88 MB", 2949120},
};

// Media above this size are disks or sticks, of which the host tells
// nothing that a drive type could be checked against.
constexpr int64_t kLargestDiskette = 3 << 20;

int64_t on_medium(int64_t bytes, int64_t block) { return (bytes + block - 1) / block * block; }

}  // namespace

const DriveType& drive_type(int number) {
  for (const DriveType& type : kDriveTypes)
    if (type.number == number) return type;
  return kDriveTypes[0];
}

std::string drive_a_folder(Host& host) {
  std::string folder;
  return host.host_path(kDriveA, &folder).ok() ? folder : "";
}

Status check_drive_for_writing(Host& host, const SpaceNeeded& space) {
  const std::string folder = drive_a_folder(host);
  FileFacts facts;
  if (fw::FsStatus status = host.facts(kDriveA, &facts); !status.ok())
    return Status::host_failure("drive A: (" + folder + ") is not there", status);
  if (!facts.folder) return Status::failure("drive A: (" + folder + ") is not a folder");
  MediumFacts medium;
  if (fw::FsStatus status = host.medium(kDriveA, &medium); !status.ok())
    return Status::host_failure("drive A: (" + folder + ") cannot be examined", status);
  if (medium.read_only) return Status::failure("the diskette in drive A: is write-protected (read-only)");
  if (medium.write_refused != 0)
    return Status::failure("the diskette in drive A: cannot be written: " + std::string(std::strerror(medium.write_refused)));
  int64_t needed = 0;
  for (int i = 0; i < 3; ++i)
    needed += on_medium(space.new_bytes[i], medium.block_bytes) - on_medium(space.old_bytes[i], medium.block_bytes);
  if (needed > medium.free_bytes)
    return Status::failure("the diskette in drive A: has " + std::to_string(medium.free_bytes) + " bytes free, " +
                           std::to_string(needed) + " are needed");
  return {};
}

std::string capacity_note(Host& host, const DriveType& type) {
  MediumFacts medium;
  if (!host.medium(kDriveA, &medium).ok() || !medium.medium_root) return "";
  const int64_t total = medium.total_bytes;
  // A medium that tells no size (0) tells nothing to check either.
  if (total <= 0 || total > kLargestDiskette) return "";
  // Formatting takes some of a diskette; a tenth either way is the same kind.
  if (total * 10 >= type.capacity * 9 && total * 10 <= type.capacity * 11) return "";
  return "note: the medium in drive A: holds " + std::to_string(total) + " bytes; drive type " +
         std::to_string(type.number) + " is a " + type.wording + " (" + std::to_string(type.capacity) +
         " bytes)";
}

}  // namespace procedures
