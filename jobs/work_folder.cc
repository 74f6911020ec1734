#include "jobs/work_folder.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace jobs {

procedures::Status WorkFolder::make(const std::vector<std::string>& parents, int64_t room,
                                    std::unique_ptr<WorkFolder>* folder) {
  std::string tried;
  for (const std::string& parent : parents) {
    struct statvfs facts;
    if (statvfs(parent.c_str(), &facts) != 0) {
      tried += (tried.empty() ? "" : "; ") + parent + ": " + std::strerror(errno);
      continue;
    }
    int64_t free_bytes = static_cast<int64_t>(facts.f_bavail) * static_cast<int64_t>(facts.f_frsize);
    // A medium that tells no size at all is tried as it is.
    if (facts.f_blocks != 0 && free_bytes < room) {
      tried += (tried.empty() ? "" : "; ") + parent + " has " + std::to_string(free_bytes) + " bytes free";
      continue;
    }
    std::string pattern = parent + "/.diskette-job-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      tried += (tried.empty() ? "" : "; ") + parent + ": " + std::strerror(errno);
      continue;
    }
    folder->reset(new WorkFolder(pattern));
    return {};
  }
  return procedures::Status::failure("no folder has room for the job's work files (" + std::to_string(room) +
                                     " bytes): " + tried + "; set TMPDIR to a folder with room");
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);  // links inside go, never what they lead to
}

std::string temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::error_code error;
  std::filesystem::path here = std::filesystem::current_path(error);
  return (here / path).string();
}

bool has_control_bytes(const std::string& name) {
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace jobs
