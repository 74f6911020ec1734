/*
 * Carries out the file services on a POSIX host, turning DOS paths into host paths and errno
 * values into FsStatus. An open by DOS path settles device names first, then looks the path up on
 * the host, opens it, compares it with the files already open here, takes an advisory lock where
 * one is called for, and only then enters the descriptor in the table of open handles. That table
 * is what later calls use to tell regular files from pipes and devices. Handles are the
 * descriptors themselves, so they must be given back through close, which also drops their entry.
 */
#include "framework/files/file_system-posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "framework/console/process_signals-posix.h"
#include "framework/files/writeback-posix.h"

namespace fw {

// Critical errors keep a status of their own, so that with_device_retry can ask the operator; any
// other errno becomes a DOS code, with the errno kept beside it.
FsStatus status_from_errno(int error) {
  if (is_critical_errno(error)) return FsStatus::critical_error(error);
  return FsStatus::failure(dos_error_from_errno(error), error);
}

namespace {

FsStatus from_errno(int error) { return status_from_errno(error); }

// lstat rather than stat: a link that leads nowhere still counts as present, so its exact name is
// chosen before any match that ignores case.
bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// An empty directory stands for the current one, and the name then stays relative; a directory
// ending in "/" gets no second slash, so "/" and "A" give "/A".
std::string join(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// The entries of `directory` that equal `name` without regard to case, in
// order.
std::vector<std::string> matches_ignoring_case(const std::string& directory, const std::string& name) {
  std::vector<std::string> matches;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  // A directory that cannot be read gives no matches; host_path then keeps the name as spelt, and
  // the open that follows reports the error.
  if (!dir) return matches;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) matches.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(matches.begin(), matches.end());
  return matches;
}

// What the file services know of each handle they gave out.
struct OpenFile {
  // Device and inode together identify a file whatever name or link led to it; open_here and
  // same_file compare these, not paths.
  dev_t device = 0;
  ino_t inode = 0;
  bool host_file = false;  // a regular file reached by a path (not CON, NUL, a pipe or a device)
  bool writer = false;
  std::string host_path;
};

class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(DriveMap drives) : drives_(std::move(drives)) {}

  FsStatus open_input(std::string_view dos_path, Share share, int* handle) override {
    *handle = -1;
    // Each open starts with no reason, so that last_refusal cannot give an earlier open's reason
    // for this one's failure.
    refusal_.clear();
    switch (device_of(dos_path)) {
      case DosDevice::kConsole: return open_device(STDIN_FILENO, "standard input", handle);
      case DosDevice::kNull: return open_null(O_RDONLY, handle);
      case DosDevice::kPrinter: return FsStatus::failure(dos::kAccessDenied);
      case DosDevice::kNone: break;
    }
    std::string path;
    if (FsStatus status = resolve(dos_path, &path); !status.ok()) return status;
    int fd;
    if (FsStatus status = open_host(path, O_RDONLY, &fd); !status.ok()) return status;
    OpenFile file = describe(fd, path);
    // Made whatever `share` asks for, and before the lock, so that a clash within this run is
    // reported with the other file's path and not as another program's.
    if (const OpenFile* writer = open_here(file, /*writers_only=*/true)) {
      ::close(fd);
      return refuse(dos::kSharingViolation, "it is the same file as " + writer->host_path + ", which this run writes");
    }
    // Shared locks agree with one another but not with the exclusive lock open_writer takes.
    // LOCK_NB refuses at once instead of waiting, and the lock goes when the descriptor is closed.
    if (share == Share::kDenyWriters && flock(fd, LOCK_SH | LOCK_NB) != 0) {
      ::close(fd);
      return refuse(dos::kSharingViolation, "another program is writing it");
    }
    // Only a hint for read-ahead; its result is not looked at, since a pipe refuses it.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return keep(fd, std::move(file), handle);
  }

  FsStatus open_update(std::string_view dos_path, int* handle) override {
    return open_writer(dos_path, O_RDWR, CreateMode::kKeep, handle);
  }

  FsStatus create(std::string_view dos_path, CreateMode mode, int* handle) override {
    // A new file is never opened through a name that is there already,
    // not even a link that leads nowhere.
    return open_writer(dos_path, O_RDWR | O_CREAT | (mode == CreateMode::kNew ? O_EXCL : 0), mode, handle);
  }

  // For a regular file the loop goes on until `size` bytes have come or the file ends, so a short
  // count there means the end. The end is a success, with `*got` at 0 when nothing was left.
  FsStatus read(int handle, char* data, size_t size, size_t* got) override {
    *got = 0;
    while (*got < size) {
      ssize_t n = ::read(handle, data + *got, size - *got);
      // A signal that does not end the run only restarts the call; a pending one is returned for
      // the caller to act on.
      if (n < 0 && errno == EINTR) {
        if (int signal = process_signals::pending()) return FsStatus::interrupted(signal);
        continue;
      }
      if (n < 0) return from_errno(errno);
      if (n == 0) break;
      *got += static_cast<size_t>(n);
      // A pipe or terminal gives what has come: the records in it are
      // taken now, not once the writer has sent enough to fill the buffer.
      if (!is_host_file(handle)) break;
    }
    return FsStatus::success();
  }

  FsStatus write(int handle, const char* data, size_t size, size_t* written) override {
    *written = 0;
    // The host may take fewer bytes than offered: of 512 with 200 taken, the next turn writes 312
    // from data + 200. On failure `*written` tells how many went out.
    while (*written < size) {
      ssize_t n = ::write(handle, data + *written, size - *written);
      if (n < 0 && errno == EINTR) {
        if (int signal = process_signals::pending()) return FsStatus::interrupted(signal);
        continue;
      }
      if (n < 0) return from_errno(errno);
      // Without this a call that takes nothing and reports no error would repeat forever.
      if (n == 0) return FsStatus::failure(dos::kGeneralFailure);
      *written += static_cast<size_t>(n);
      // A pipe's write that a signal broke off returns what it had written.
      if (*written < size) {
        if (int signal = process_signals::pending()) return FsStatus::interrupted(signal);
      }
    }
    // Reached only once every byte has been taken, so `size` is the true count.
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

  // Success with -1 means that the handle has no size, as with a pipe or device.
  FsStatus size(int handle, int64_t* size) override {
    *size = -1;
    if (!is_host_file(handle)) return FsStatus::success();
    struct stat info;
    if (fstat(handle, &info) != 0) return from_errno(errno);
    *size = info.st_size;
    return FsStatus::success();
  }

  FsStatus truncate(int handle, int64_t size) override {
    if (!is_host_file(handle)) return FsStatus::success();
    while (ftruncate(handle, static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) return from_errno(errno);
    }
    return FsStatus::success();
  }

  // fsync fails on pipes and terminals, so these are answered with success and no host call.
  FsStatus sync(int handle) override {
    if (!is_host_file(handle)) return FsStatus::success();
    while (fsync(handle) != 0) {
      if (errno != EINTR) return from_errno(errno);
    }
    return FsStatus::success();
  }

  // The path is used as it stands: no device names, drives or matching without case, and neither
  // lock nor check against other opens. The handle still enters the table, so a later open_writer
  // on the same file is refused.
  FsStatus open_host_input(std::string_view host_path, int* handle) override {
    *handle = -1;
    refusal_.clear();
    const std::string path(host_path);
    int fd;
    if (FsStatus status = open_host(path, O_RDONLY, &fd); !status.ok()) return status;
    return keep(fd, describe(fd, path), handle);
  }

  std::string host_path_of(std::string_view dos_path) override {
    if (device_of(dos_path) != DosDevice::kNone) return std::string(dos_path);
    HostRoute route;
    if (route_dos_path(dos_path, drives_, &route) != 0) return std::string(dos_path);
    std::string path;
    // The error is ignored on purpose: the path is filled in whole even when a component is
    // ambiguous, that component then standing as spelt.
    host_path(route, &path, nullptr);
    return absolute(path);
  }

  FsStatus close(int handle) override {
    // The entry goes whatever ::close reports, since the next open may be given the same number.
    open_.erase(handle);
    writeback_.closed(handle);
    // The descriptor is released even when close reports an error; retrying
    // could close a descriptor that another open has since received.
    if (::close(handle) != 0 && errno != EINTR) return from_errno(errno);
    return FsStatus::success();
  }

  bool same_file(int a, int b) override {
    auto first = open_.find(a);
    auto second = open_.find(b);
    if (first == open_.end() || second == open_.end()) return false;
    return first->second.device == second->second.device && first->second.inode == second->second.inode;
  }

  std::string last_refusal() const override { return refusal_; }

 private:
  // Output and extension files. The file is locked before anything is
  // emptied, so that a refused open leaves it as it was.
  FsStatus open_writer(std::string_view dos_path, int flags, CreateMode mode, int* handle) {
    *handle = -1;
    refusal_.clear();
    switch (device_of(dos_path)) {
      case DosDevice::kConsole: return open_device(STDOUT_FILENO, "standard output", handle);
      case DosDevice::kNull: return open_null(O_RDWR, handle);
      case DosDevice::kPrinter: return FsStatus::failure(dos::kAccessDenied);
      case DosDevice::kNone: break;
    }
    std::string path;
    if (FsStatus status = resolve(dos_path, &path); !status.ok()) return status;
    int fd;
    if (FsStatus status = open_host(path, flags, &fd); !status.ok()) return status;
    OpenFile file = describe(fd, path);
    // Kept in the table so that a later open_input of the same file is refused.
    file.writer = true;
    // Pipes, FIFOs and devices take what several writers send them in turn.
    if (!file.host_file) return keep(fd, std::move(file), handle);
    // Readers count here too: a file this run is reading cannot also be opened for output.
    if (const OpenFile* other = open_here(file, /*writers_only=*/false)) {
      ::close(fd);
      return refuse(dos::kSharingViolation, "it is the same file as " + other->host_path + ", which this run " +
                                                (other->writer ? "writes" : "reads"));
    }
    // One writer per file: a second run on the same file is refused here
    // instead of interleaving its records with ours.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return refuse(dos::kSharingViolation, "another program has it in use");
    }
    // The open flags hold no O_TRUNC; emptying waits until the check and the lock have both
    // passed.
    if (mode == CreateMode::kEmpty) {
      while (ftruncate(fd, 0) != 0) {
        if (errno == EINTR) continue;
        // Taken before ::close, which may change errno.
        FsStatus status = from_errno(errno);
        ::close(fd);
        return status;
      }
    }
    return keep(fd, std::move(file), handle);
  }

  FsStatus resolve(std::string_view dos_path, std::string* path) {
    HostRoute route;
    if (int error = route_dos_path(dos_path, drives_, &route)) return FsStatus::failure(error);
    Ambiguity ambiguity;
    if (int error = host_path(route, path, &ambiguity)) {
      std::string names;
      for (const std::string& name : ambiguity.matches) names += (names.empty() ? "" : ", ") + absolute(name);
      return refuse(error, "there is no " + ambiguity.component +
                               ", and several names match it without regard to case: " + names);
    }
    return FsStatus::success();
  }

  // O_CLOEXEC keeps the descriptor from programs started later; 0666 matters only when a file is
  // created, and the umask reduces it.
  FsStatus open_host(const std::string& path, int flags, int* fd) {
    for (;;) {
      *fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
      if (*fd >= 0) return FsStatus::success();
      if (errno != EINTR) return from_errno(errno);
      // A FIFO without its other end waits here.
      if (int signal = process_signals::pending()) return FsStatus::interrupted(signal);
    }
  }

  FsStatus open_device(int fd, const char* what, int* handle) {
    // A duplicate, so that closing the handle leaves the process's own stream open; the 3 keeps
    // the copy clear of descriptors 0 to 2.
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return from_errno(errno);
    OpenFile file = describe(copy, what);
    // Holds even when the stream is redirected to a regular file: size then gives -1, truncate and
    // sync do nothing, and a read returns after the first bytes that come.
    file.host_file = false;
    return keep(copy, std::move(file), handle);
  }

  FsStatus open_null(int flags, int* handle) {
    int fd;
    if (FsStatus status = open_host("/dev/null", flags, &fd); !status.ok()) return status;
    OpenFile file = describe(fd, "/dev/null");
    file.host_file = false;
    return keep(fd, std::move(file), handle);
  }

  static OpenFile describe(int fd, const std::string& host_path) {
    OpenFile file;
    file.host_path = host_path;
    struct stat info;
    // Asked of the descriptor, not the path, so it describes the very file that was opened, with
    // links already followed.
    if (fstat(fd, &info) == 0) {
      file.device = info.st_dev;
      file.inode = info.st_ino;
      file.host_file = S_ISREG(info.st_mode);
    }
    if (file.host_file) file.host_path = absolute(host_path);
    return file;
  }

  // An open of this file system on the same host file (any open, or only
  // those that write), through whatever links led to it.
  const OpenFile* open_here(const OpenFile& file, bool writers_only) const {
    for (const auto& [handle, other] : open_) {
      if (other.device == file.device && other.inode == file.inode && (other.writer || !writers_only)) return &other;
    }
    return nullptr;
  }

  // The last step of a successful open. The opens set `*handle` to -1 at their start, so a failure
  // before this point leaves it there.
  FsStatus keep(int fd, OpenFile file, int* handle) {
    open_[fd] = std::move(file);
    *handle = fd;
    return FsStatus::success();
  }

  bool is_host_file(int handle) const {
    auto found = open_.find(handle);
    return found != open_.end() && found->second.host_file;
  }

  // A path of the current directory as the operator knows it: from the root.
  static std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char* directory = getcwd(nullptr, 0);
    // With no current directory to be had, the relative path is still better than none.
    if (!directory) return path;
    // In /work both "./A.DAT" and "A.DAT" become "/work/A.DAT".
    std::string whole = join(directory, path.starts_with("./") ? path.substr(2) : path);
    std::free(directory);
    return whole;
  }

  FsStatus refuse(int dos_error, std::string why) {
    refusal_ = std::move(why);
    return FsStatus::failure(dos_error);
  }

  DriveMap drives_;
  std::map<int, OpenFile> open_;
  std::string refusal_;  // why the last open was refused here; "" when it was not
  Writeback writeback_;
};

}  // namespace

// Walks the components from the base, preferring the exact name, then a single match ignoring
// case, then the name as spelt, which lets a new file be created. With base "/data", components
// SUB and NEW.DAT, and only "sub" on disk, the result is "/data/sub/NEW.DAT".
int host_path(const HostRoute& route, std::string* path, Ambiguity* ambiguity) {
  *path = route.base;
  int error = 0;
  for (size_t i = 0; i < route.components.size(); ++i) {
    const std::string& component = route.components[i];
    std::string exact = join(*path, component);
    // After an ambiguity the remaining components are added unsearched, so the first error stands
    // and the path is still complete.
    if (error != 0 || component == "." || component == ".." || exists(exact)) {
      *path = exact;
      continue;
    }
    std::vector<std::string> matches = matches_ignoring_case(*path, component);
    if (matches.size() > 1) {
      if (ambiguity) {
        ambiguity->component = component;
        ambiguity->matches.clear();
        for (const std::string& match : matches) ambiguity->matches.push_back(join(*path, match));
      }
      // With "Data" and "data" both present, DATA as the last component gives 2 (file not found),
      // and as an earlier one 3 (path not found).
      error = i + 1 == route.components.size() ? dos::kFileNotFound : dos::kPathNotFound;
      *path = exact;
      continue;
    }
    *path = join(*path, matches.empty() ? component : matches.front());
  }
  return error;
}

std::string host_path(const HostRoute& route) {
  std::string path;
  host_path(route, &path, nullptr);
  return path;
}

DriveMap drives_from_environment() {
  DriveMap drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string variable = std::string("DOS_DRIVE_") + letter;
    // A variable set to nothing counts as unset. DOS_DRIVE_C=/srv/c maps 'C' to "/srv/c".
    if (const char* value = std::getenv(variable.c_str()); value && *value) drives[letter] = value;
  }
  return drives;
}

std::unique_ptr<FileSystem> make_posix_file_system(DriveMap drives) {
  return std::make_unique<PosixFileSystem>(std::move(drives));
}

// The environment is read once, at this call; later changes to the variables do not reach the file
// system made here.
std::unique_ptr<FileSystem> make_process_file_system() { return make_posix_file_system(drives_from_environment()); }

}  // namespace fw
