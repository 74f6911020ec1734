#include "framework/files/file_system-posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "framework/files/writeback-posix.h"

namespace fw {

namespace {

FsStatus from_errno(int error) {
  if (is_critical_errno(error)) return FsStatus::critical_error(error);
  return FsStatus::failure(dos_error_from_errno(error), error);
}

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::string join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// The entry of `directory` that equals `name` without regard to case (the
// smallest, should there be several), or "" when there is none.
std::string match_ignoring_case(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return "";
  std::string best;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0 && (best.empty() || best > entry->d_name))
      best = entry->d_name;
  }
  closedir(dir);
  return best;
}

bool is_regular(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(DriveMap drives) : drives_(std::move(drives)) {}

  FsStatus open_input(std::string_view dos_path, Share share, int* handle) override {
    switch (device_of(dos_path)) {
      case DosDevice::kConsole: return duplicate(STDIN_FILENO, handle);
      case DosDevice::kNull: return open_host("/dev/null", O_RDONLY, handle);
      case DosDevice::kPrinter: return FsStatus::failure(dos::kAccessDenied);
      case DosDevice::kNone: break;
    }
    std::string path;
    if (FsStatus status = resolve(dos_path, &path); !status.ok()) return status;
    FsStatus status = open_host(path, O_RDONLY, handle);
    if (!status.ok()) return status;
    if (share == Share::kDenyWriters && flock(*handle, LOCK_SH | LOCK_NB) != 0) {
      ::close(*handle);
      *handle = -1;
      return FsStatus::failure(dos::kSharingViolation);
    }
    posix_fadvise(*handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    return status;
  }

  FsStatus open_update(std::string_view dos_path, int* handle) override {
    switch (device_of(dos_path)) {
      case DosDevice::kConsole: return duplicate(STDOUT_FILENO, handle);
      case DosDevice::kNull: return open_host("/dev/null", O_RDWR, handle);
      case DosDevice::kPrinter: return FsStatus::failure(dos::kAccessDenied);
      case DosDevice::kNone: break;
    }
    std::string path;
    if (FsStatus status = resolve(dos_path, &path); !status.ok()) return status;
    return open_host(path, O_RDWR, handle);
  }

  FsStatus create(std::string_view dos_path, CreateMode mode, int* handle) override {
    switch (device_of(dos_path)) {
      case DosDevice::kConsole: return duplicate(STDOUT_FILENO, handle);
      case DosDevice::kNull: return open_host("/dev/null", O_RDWR, handle);
      case DosDevice::kPrinter: return FsStatus::failure(dos::kAccessDenied);
      case DosDevice::kNone: break;
    }
    std::string path;
    if (FsStatus status = resolve(dos_path, &path); !status.ok()) return status;
    int flags = O_RDWR | O_CREAT | (mode == CreateMode::kEmpty ? O_TRUNC : 0);
    return open_host(path, flags, handle);
  }

  FsStatus read(int handle, char* data, size_t size, size_t* got) override {
    *got = 0;
    while (*got < size) {
      ssize_t n = ::read(handle, data + *got, size - *got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return from_errno(errno);
      if (n == 0) break;
      *got += static_cast<size_t>(n);
    }
    return FsStatus::success();
  }

  FsStatus write(int handle, const char* data, size_t size, size_t* written) override {
    *written = 0;
    while (*written < size) {
      ssize_t n = ::write(handle, data + *written, size - *written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return from_errno(errno);
      if (n == 0) return FsStatus::failure(dos::kGeneralFailure);
      *written += static_cast<size_t>(n);
    }
    writeback_.wrote(handle, size);
    return FsStatus::success();
  }

  FsStatus seek(int handle, int64_t offset, Whence whence, int64_t* position) override {
    int how = whence == Whence::kStart ? SEEK_SET : whence == Whence::kCurrent ? SEEK_CUR : SEEK_END;
    off_t result = lseek(handle, static_cast<off_t>(offset), how);
    if (result < 0) return from_errno(errno);
    *position = result;
    return FsStatus::success();
  }

  FsStatus truncate(int handle, int64_t size) override {
    if (!is_regular(handle)) return FsStatus::success();
    while (ftruncate(handle, static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) return from_errno(errno);
    }
    return FsStatus::success();
  }

  FsStatus sync(int handle) override {
    if (!is_regular(handle)) return FsStatus::success();
    while (fsync(handle) != 0) {
      if (errno != EINTR) return from_errno(errno);
    }
    return FsStatus::success();
  }

  FsStatus open_host_input(std::string_view host_path, int* handle) override {
    return open_host(std::string(host_path), O_RDONLY, handle);
  }

  std::string host_path_of(std::string_view dos_path) override {
    if (device_of(dos_path) != DosDevice::kNone) return std::string(dos_path);
    std::string path;
    if (!resolve(dos_path, &path).ok()) return std::string(dos_path);
    if (!path.empty() && path[0] == '/') return path;
    char* directory = getcwd(nullptr, 0);
    if (!directory) return path;
    std::string absolute = join(directory, path.starts_with("./") ? path.substr(2) : path);
    std::free(directory);
    return absolute;
  }

  FsStatus close(int handle) override {
    writeback_.closed(handle);
    // The descriptor is released even when close reports an error; retrying
    // could close a descriptor that another open has since received.
    if (::close(handle) != 0 && errno != EINTR) return from_errno(errno);
    return FsStatus::success();
  }

 private:
  FsStatus resolve(std::string_view dos_path, std::string* path) const {
    HostRoute route;
    if (int error = route_dos_path(dos_path, drives_, &route)) return FsStatus::failure(error);
    *path = host_path(route);
    return FsStatus::success();
  }

  static FsStatus open_host(const std::string& path, int flags, int* handle) {
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      *handle = -1;
      return from_errno(errno);
    }
    *handle = fd;
    return FsStatus::success();
  }

  static FsStatus duplicate(int fd, int* handle) {
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) {
      *handle = -1;
      return from_errno(errno);
    }
    *handle = copy;
    return FsStatus::success();
  }

  DriveMap drives_;
  Writeback writeback_;
};

}  // namespace

std::string host_path(const HostRoute& route) {
  std::string path = route.base;
  for (const std::string& component : route.components) {
    std::string exact = join(path, component);
    if (component == "." || component == ".." || exists(exact)) {
      path = exact;
      continue;
    }
    std::string match = match_ignoring_case(path, component);
    path = join(path, match.empty() ? component : match);
  }
  return path;
}

DriveMap drives_from_environment() {
  DriveMap drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string variable = std::string("DOS_DRIVE_") + letter;
    if (const char* value = std::getenv(variable.c_str()); value && *value) drives[letter] = value;
  }
  return drives;
}

std::unique_ptr<FileSystem> make_posix_file_system(DriveMap drives) {
  return std::make_unique<PosixFileSystem>(std::move(drives));
}

std::unique_ptr<FileSystem> make_process_file_system() {
  return make_posix_file_system(drives_from_environment());
}

}  // namespace fw
