#include "procedures/diskette.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/files/file_system-posix.h"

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

std::string drive_a_folder() {
  const fw::DriveMap drives = fw::drives_from_environment();
  const auto a = drives.find('A');
  return a == drives.end() ? "" : a->second;
}

std::string check_drive_for_writing(const std::string& folder, const SpaceNeeded& space) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0)
    return "drive A: (" + folder + ") is not there: " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return "drive A: (" + folder + ") is not a folder";
  struct statvfs medium;
  if (statvfs(folder.c_str(), &medium) != 0)
    return "drive A: (" + folder + ") cannot be examined: " + std::strerror(errno);
  if ((medium.f_flag & ST_RDONLY) != 0) return "the diskette in drive A: is write-protected (read-only)";
  if (access(folder.c_str(), W_OK) != 0)
    return "the diskette in drive A: cannot be written: " + std::string(std::strerror(errno));
  int64_t block = medium.f_bsize > 0 ? static_cast<int64_t>(medium.f_bsize) : 512;
  int64_t needed = 0;
  for (int i = 0; i < 3; ++i) needed += on_medium(space.new_bytes[i], block) - on_medium(space.old_bytes[i], block);
  int64_t free_bytes = static_cast<int64_t>(medium.f_bavail) * static_cast<int64_t>(medium.f_frsize);
  if (needed > free_bytes)
    return "the diskette in drive A: has " + std::to_string(free_bytes) + " bytes free, " +
           std::to_string(needed) + " are needed";
  return "";
}

std::string capacity_note(const std::string& folder, const DriveType& type) {
  struct stat here, parent;
  if (stat(folder.c_str(), &here) != 0 || stat((folder + "/..").c_str(), &parent) != 0) return "";
  bool medium_root = here.st_dev != parent.st_dev || here.st_ino == parent.st_ino;
  struct statvfs medium;
  if (!medium_root || statvfs(folder.c_str(), &medium) != 0) return "";
  int64_t total = static_cast<int64_t>(medium.f_blocks) * static_cast<int64_t>(medium.f_frsize);
  if (total > kLargestDiskette) return "";
  // Formatting takes some of a diskette; a tenth either way is the same kind.
  if (total * 10 >= type.capacity * 9 && total * 10 <= type.capacity * 11) return "";
  return "note: the medium in drive A: holds " + std::to_string(total) + " bytes; drive type " +
         std::to_string(type.number) + " is a " + type.wording + " (" + std::to_string(type.capacity) +
         " bytes)";
}

}  // namespace procedures
