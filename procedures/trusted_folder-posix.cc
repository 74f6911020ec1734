/*
 * Judges one path by what stat reports, in the order existence, owner, mode, and returns the first
 * failure. Only the path itself is examined, never its parent folder.
 */
#include "procedures/trusted_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace procedures {

Status check_trusted(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0)
    return Status::failure(std::string("cannot be examined: ") + std::strerror(errno));
  if (info.st_uid != geteuid() && info.st_uid != 0)
    return Status::failure("is owned by another user (uid " + std::to_string(info.st_uid) + ")");
  // Others are tested before the group, so 0777, which sets both write bits, is reported as
  // writable by others.
  if (info.st_mode & S_IWOTH) return Status::failure("is writable by others");
  if (info.st_mode & S_IWGRP) return Status::failure("is writable by its group");
  return {};
}

}  // namespace procedures
