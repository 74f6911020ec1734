#include "procedures/diskette.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "procedures/job_record.h"

namespace procedures {

namespace {

// As the divide screen words them, with what their standard FAT12 format
// leaves for files: the sectors less the boot sector, two FATs and the root
// folder (1.2 MB: 2,371 clusters of 512 bytes; 1.44 MB: 2,847 of 512;
// 2.88 MB: 2,863 of 1,024).
// clang-format off
constexpr DriveType kDriveTypes[] = {
    {1, "5.25-inch drive, 1.2 MB", 1228800, 1213952, 512},
    {2, "3.5-inch drive, 1.44 MB", 1474560, 1457664, 512},
    {3, "3.5-inch drive, 1.44 MB", 1474560, 1457664, 512},
    {4, "3.5-inch drive, 2.88 MB", 2949120, 2931712, 1024},
};
// clang-format on

// Media above this size are disks or sticks, of which the host tells
// nothing that a drive type could be checked against.
constexpr int64_t kLargestDiskette = 3 << 20;

std::string bytes(int64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

int64_t on_medium(int64_t bytes, int64_t block) { return (bytes + block - 1) / block * block; }

// What the checksum file and the job record beside a section take, in
// units of `block`: a checksum line is under 100 bytes, a job record of six
// sections under 1,024 even with a long file name.
int64_t companion_bytes(int64_t block) { return on_medium(100, block) + on_medium(1024, block); }

}  // namespace

const DriveType& drive_type(int number) {
  for (const DriveType& type : kDriveTypes)
    if (type.number == number) return type;
  return kDriveTypes[0];
}

std::string drive_a_folder(DriveHost& host) {
  std::string folder;
  return host.host_path(kDriveA, &folder).ok() ? folder : "";
}

Status check_drive_for_writing(DriveHost& host, const SpaceNeeded& space, std::string* note) {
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
    return Status::failure("the diskette in drive A: cannot be written: " +
                           std::string(std::strerror(medium.write_refused)));
  note->clear();
  if (medium.total_bytes == 0 && medium.free_bytes == 0) {
    *note = "note: the medium in drive A: tells no size; written without the free-space check";
    return {};
  }
  int64_t needed = 0;
  for (int i = 0; i < 3; ++i)
    needed += on_medium(space.new_bytes[i], medium.block_bytes) - on_medium(space.old_bytes[i], medium.block_bytes);
  if (needed > medium.free_bytes)
    return Status::failure("the diskette in drive A: has " + std::to_string(medium.free_bytes) + " bytes free, " +
                           std::to_string(needed) + " are needed");
  return {};
}

Status diskette_present(DriveHost& host) {
  MediumFacts medium;
  if (!host.medium(kDriveA, &medium).ok() || !medium.nothing_mounted) return {};
  return Status::failure("no diskette in drive A: nothing is mounted on " + drive_a_folder(host) +
                         ", where /etc/fstab mounts the drive's diskettes");
}

SectionRoom section_room(DriveHost& host, const DriveType& type) {
  SectionRoom room;
  room.holds = type.file_bytes;
  int64_t block = type.cluster;
  MediumFacts medium;
  if (!host.medium(kDriveA, &medium).ok()) medium = {};
  // Any medium larger than a diskette (a stick, a folder on a disk) takes
  // the sections side by side; but its room counts only where it is mounted
  // on drive A: itself: an empty mount point, or a plain folder, tells of
  // the host's disk, not of the diskette that will be put in.
  room.side_by_side = medium.total_bytes > kLargestDiskette;
  if (medium.medium_root && medium.total_bytes > type.capacity) {
    // What the host tells of a mounted diskette is already its room for
    // files (a FAT file system counts its clusters).
    room.holds = medium.total_bytes;
    room.medium = true;
    block = medium.block_bytes;
  }
  // Section files are whole records.
  room.largest_section = (room.holds - companion_bytes(block)) / block * block / 512 * 512;
  return room;
}

Status sections_fit(DriveHost& host, const DriveType& type, int64_t size, const Wording& wording) {
  const std::vector<int64_t> sizes = planned_sections(size);
  const SectionRoom room = section_room(host, type);
  const std::string kind = "drive type " + std::to_string(type.number) + " (" + type.wording + ")";
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i] <= room.largest_section) continue;
    const int64_t largest = std::min(kLargestDivided, (kMostSections - 1) * kSectionBytes + room.largest_section);
    const std::string holder = room.medium ? "the medium in drive A:" : "a diskette of " + kind;
    return Status::failure(section_file(static_cast<int>(i + 1)) + " would be " + bytes(sizes[i]) + ", more than " +
                           holder + " holds (" + bytes(room.holds) + " for files, a section of at most " +
                           bytes(room.largest_section) + " beside its checksum file and " + wording.record() +
                           "); the largest file for " + (room.medium ? "that medium" : kind) + " is " + bytes(largest) +
                           "; nothing was divided");
  }
  return {};
}

std::string capacity_note(DriveHost& host, const DriveType& type) {
  MediumFacts medium;
  if (!host.medium(kDriveA, &medium).ok() || !medium.medium_root) return "";
  const int64_t total = medium.total_bytes;
  // A medium that tells no size (0) tells nothing to check either.
  if (total <= 0 || total > kLargestDiskette) return "";
  // Formatting takes some of a diskette; a tenth either way is the same kind.
  if (total * 10 >= type.capacity * 9 && total * 10 <= type.capacity * 11) return "";
  return "note: the medium in drive A: holds " + std::to_string(total) + " bytes; drive type " +
         std::to_string(type.number) + " is a " + type.wording + " (" + std::to_string(type.capacity) + " bytes)";
}

}  // namespace procedures
