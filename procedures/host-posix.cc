// The host of the tools on a POSIX system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/console/process_signals-posix.h"
#include "framework/files/file_system-posix.h"
#include "procedures/child_processes.h"
#include "procedures/host.h"
#include "procedures/trusted_folder.h"

namespace procedures {

namespace {

// To be called straight after the failing call, before a close or free that could change errno.
fw::FsStatus from_errno() { return fw::status_from_errno(errno); }

// The file system type that statfs tells of a FUSE file system.
constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;

// Shared by stat, lstat and their callers. link can be true only for facts from lstat, as stat has
// already followed the link.
FileFacts facts_of(const struct stat& info) {
  FileFacts facts;
  facts.link = S_ISLNK(info.st_mode);
  facts.regular = S_ISREG(info.st_mode);
  facts.folder = S_ISDIR(info.st_mode);
  facts.size = info.st_size;
  facts.modified = info.st_mtime;
  // Seconds and fraction in one number: 2 s and 5 ns give 2000000005. The long long factor keeps
  // the product in 64 bits.
  facts.modified_ns = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
  facts.changed_ns = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
  facts.device = info.st_dev;
  facts.inode = info.st_ino;
  facts.hard_links = static_cast<int64_t>(info.st_nlink);
  return facts;
}

// A field of /etc/fstab with its octal escapes undone ("\040" is a blank).
std::string fstab_field(const std::string& field) {
  // The bounds test lets the caller look up to three places ahead, even from the last character.
  auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, the blank. The step of 3 below, with the
      // loop's own, passes over all four characters.
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      // A backslash without three octal digits after it is kept as it stands.
      text += field[i];
    }
  }
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Whether /etc/fstab names the folder as a mount point. Compared by path
// (the folder's own, links resolved), never by examining the mount points
// named, any of which may be a remote file system that does not answer.
bool named_in_fstab(const std::string& host_folder) {
  // With a null buffer realpath allocates the result, which is therefore copied and freed here. A
  // folder that cannot be resolved counts as not named.
  char* resolved = realpath(host_folder.c_str(), nullptr);
  if (resolved == nullptr) return false;
  const std::string folder = resolved;
  free(resolved);
  // If the table cannot be opened the loop does not run and the answer is false.
  std::ifstream fstab("/etc/fstab");
  for (std::string line; std::getline(fstab, line);) {
    std::istringstream fields(line);
    std::string device, mount_point;
    // Skips blank lines, lines with a single field and comments. A successful extraction leaves
    // device with at least one character, so device[0] exists.
    if (!(fields >> device >> mount_point) || device[0] == '#') continue;
    // fstab_field has dropped trailing slashes, as realpath does, so an entry "/media/floppy/"
    // matches the folder "/media/floppy".
    if (fstab_field(mount_point) == folder) return true;
  }
  return false;
}

// "/a/b" -> "/a", "/a" -> "/".
std::string parent_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // A path without a slash gives "/" too, so repeated calls come to rest at the root whatever they
  // start from.
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The real path of a file, or of the file that would be made there (its
// folder's real path and its name); "" when its folder is not there.
std::string real_path_of(const std::string& path) {
  if (char* real = realpath(path.c_str(), nullptr)) {
    std::string resolved = real;
    free(real);
    return resolved;
  }
  // Only a missing name may be a file still to be made; for other errors, such as a folder that
  // may not be searched, no path is given.
  if (errno != ENOENT) return "";
  std::string folder = path.find('/') == std::string::npos ? "." : parent_of(path);
  char* real = realpath(folder.c_str(), nullptr);
  if (!real) return "";
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name. A new file x in the root becomes "//x", from which parent_of still reaches "/".
  std::string resolved = std::string(real) + "/" + path.substr(path.find_last_of('/') + 1);
  free(real);
  return resolved == "//" ? "/" : resolved;
}

// Both are needed: an inode number is unique only within its own file system.
bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when one of the names in the folder is the file itself.
bool named_in(const std::string& folder, const struct stat& file) {
  // Finds a file that has a second name, a hard link, in this folder. A folder that cannot be
  // opened counts as not holding it, and subfolders are not searched.
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    struct stat info;
    // Without following links, so that a symbolic link in the folder that leads to the file does
    // not count as the file itself.
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        same_inode(info, file)) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Owns the descriptor that carries the flock. Closing it gives the lock up, so the folder is held
// just as long as this object lives.
class DescriptorHold : public FolderHold {
 public:
  explicit DescriptorHold(int fd) : fd_(fd) {}
  ~DescriptorHold() override { close(fd_); }

 private:
  int fd_;
};

// A call on a path tried again when a signal broke it off (a few times: a
// device that answers every call so is failing); 0 or its errno.
int without_interruption(int (*call)(const char*), const std::string& path) {
  for (int tries = 0;; ++tries) {
    if (call(path.c_str()) == 0) return 0;
    // Four calls at most: tries runs from 0 to 3, and an EINTR on the last is returned like
    // another error.
    if (errno != EINTR || tries == 3) return errno;
  }
}

// Removes the name at `path` and, for a folder, everything in it: links
// themselves, never what they lead to. 0 when it all went, else the errno
// of the first name that would not go; the others are removed all the same.
int remove_tree(const std::string& path) {
  struct stat info;
  // A name already gone is a success, so removing the same tree twice does no harm.
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  // lstat sees a link as a link, so one that leads to a folder is unlinked here and never entered.
  if (!S_ISDIR(info.st_mode)) return without_interruption(unlink, path);
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return errno;
  // The names are gathered and the folder closed before anything is removed: the listing is then
  // not disturbed by the removals, and a deep tree does not hold a descriptor open for each level.
  std::vector<std::string> names;
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(folder);
  int first = 0;
  for (const std::string& name : names)
    if (int error = remove_tree(path + "/" + name); error != 0 && first == 0) first = error;
  // When something inside stayed, rmdir could only fail as not empty; it is skipped and the first
  // cause returned.
  return first != 0 ? first : without_interruption(rmdir, path);
}

// Owns the folder at its path: the folder and all in it go with the object, unless remove was
// called before.
class PosixPrivateFolder : public PrivateFolder {
 public:
  explicit PosixPrivateFolder(std::string path) : path_(std::move(path)) {}
  ~PosixPrivateFolder() override {
    // A destructor cannot report a failure, so a caller who needs to know whether the folder went
    // must call remove itself.
    if (!removed_) (void)remove();
  }
  const std::string& path() const override { return path_; }
  fw::FsStatus remove() override {
    // Set before the attempt, so the destructor does not try again after a failed removal. A
    // second explicit call does try again.
    removed_ = true;
    int error = remove_tree(path_);
    return error == 0 ? fw::FsStatus::success() : fw::status_from_errno(error);
  }

 private:
  std::string path_;
  bool removed_ = false;
};

// A host path made absolute against the current directory.
std::string absolute(const std::string& path) {
  // An empty path stays empty and does not turn into the current directory; make_process_host uses
  // it for a variable that is not set.
  if (path.empty() || path[0] == '/') return path;
  std::error_code error;
  // With /home/u as the current directory, "disk" becomes "/home/u/disk".
  return (std::filesystem::current_path(error) / path).string();
}

// The file services that file_system() hands out: one object for the
// host's life, led to the file services of the drive map that holds now.
class DriveFiles : public fw::ForwardingFileSystem {
 public:
  // The base starts with no target, and lead_to gives it one before the constructor ends.
  explicit DriveFiles(fw::DriveMap drives) : ForwardingFileSystem(nullptr) { lead_to(std::move(drives)); }
  void lead_to(fw::DriveMap drives) {
    // The assignment destroys the former file services, so the retarget has to follow before any
    // call is forwarded. References to this object stay valid, while references to what it
    // forwards to would not.
    current_ = fw::make_posix_file_system(std::move(drives));
    retarget(current_.get());
  }

 private:
  std::unique_ptr<fw::FileSystem> current_;
};

// Answers the host's questions with POSIX calls. Calls by DOS path first go through host_path,
// which applies the drive map, and then work on a host path. drives_ serves that mapping while
// file_system_ has a copy of the same map, so the two must change together, as go_into does.
class PosixHost : public Host {
 public:
  PosixHost(fw::DriveMap drives, std::string own_procedures, std::string temporary_folder)
      : drives_(drives),
        file_system_(std::move(drives)),
        own_procedures_(std::move(own_procedures)),
        temporary_folder_(std::move(temporary_folder)) {}

  fw::FileSystem& file_system() override { return file_system_; }

  fw::FsStatus host_path(std::string_view dos_path, std::string* path) override {
    fw::HostRoute route;
    // An error here is a DOS code from the routing alone and comes without an errno.
    if (int error = fw::route_dos_path(dos_path, drives_, &route); error != 0) return fw::FsStatus::failure(error);
    *path = fw::host_path(route);
    return fw::FsStatus::success();
  }

  // The calls by DOS path are those by host path, on the path the drive
  // map leads to.
  fw::FsStatus facts(std::string_view dos_path, FileFacts* facts) override {
    std::string path;
    if (fw::FsStatus status = host_path(dos_path, &path); !status.ok()) return status;
    // Follows links: the facts are those of the file a link leads to, where name_facts gives those
    // of the link.
    return path_facts(path, facts);
  }

  fw::FsStatus name_facts(std::string_view dos_path, FileFacts* facts) override {
    std::string path;
    if (fw::FsStatus status = host_path(dos_path, &path); !status.ok()) return status;
    return path_name_facts(path, facts);
  }

  fw::FsStatus open_foreign(std::string_view dos_path, int* handle) override {
    std::string path;
    if (fw::FsStatus status = host_path(dos_path, &path); !status.ok()) return status;
    // O_NOFOLLOW refuses a link as the last part of the path, not in the folders before it.
    // O_NONBLOCK keeps the open from waiting when the name is a FIFO.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return from_errno();
    struct stat info;
    fw::FsStatus status;
    // The check is on the open descriptor and not on the path, so a name exchanged meanwhile
    // cannot bring in another file.
    if (fstat(fd, &info) != 0)
      status = from_errno();
    else if (!S_ISREG(info.st_mode))
      status = fw::FsStatus::failure(fw::dos::kAccessDenied);
    else  // the very file checked, opened again by the file services
      status = file_system_.open_host_input("/proc/self/fd/" + std::to_string(fd), handle);
    // Only now may the descriptor go: the path under /proc/self/fd leads to the file only while it
    // is open.
    close(fd);
    return status;
  }

  fw::FsStatus medium(std::string_view dos_folder, MediumFacts* medium) override {
    std::string path;
    if (fw::FsStatus status = host_path(dos_folder, &path); !status.ok()) return status;
    return folder_medium(path, medium);
  }

  fw::FsStatus remove(std::string_view dos_path) override {
    std::string path;
    if (fw::FsStatus status = host_path(dos_path, &path); !status.ok()) return status;
    return remove_path(path);
  }

  fw::FsStatus rename(std::string_view from, std::string_view to) override {
    std::string from_path, to_path;
    fw::FsStatus status = host_path(from, &from_path);
    if (status.ok()) status = host_path(to, &to_path);
    // The leading colons choose the system call over this method. It replaces an existing target,
    // and fails when the two paths are on different file systems.
    if (status.ok() && ::rename(from_path.c_str(), to_path.c_str()) != 0) return from_errno();
    return status;
  }

  fw::FsStatus drop_cached(std::string_view dos_path) override {
    std::string path;
    if (fw::FsStatus status = host_path(dos_path, &path); !status.ok()) return status;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return from_errno();
    // Written data must reach the medium first, since the advice below drops only pages that are
    // clean.
    int error = fdatasync(fd) != 0 ? errno : 0;
    // posix_fadvise returns its error and does not set errno; offset 0 with length 0 means the
    // whole file.
    if (error == 0) error = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
    return error == 0 ? fw::FsStatus::success() : fw::status_from_errno(error);
  }

  fw::FsStatus hold_folder(std::string_view dos_folder, std::unique_ptr<FolderHold>* hold) override {
    std::string path;
    if (fw::FsStatus status = host_path(dos_folder, &path); !status.ok()) return status;
    return hold_host_folder(path, hold);
  }

  fw::FsStatus hold_host_folder(const std::string& path, std::unique_ptr<FolderHold>* hold) override {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return from_errno();
    // Does not wait for another holder. The lock belongs to this one open, so a second hold on the
    // same folder is refused even within this process.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int error = errno;
      close(fd);
      // A file system without locks holds nothing, as the contract allows:
      // its medium is still written, only without the guard.
      if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) {
        // Success with an empty hold: callers must not take an ok status to mean that there is a
        // hold object.
        hold->reset();
        return fw::FsStatus::success();
      }
      // The DOS code tells a folder held elsewhere from one that failed, and the errno goes with
      // it.
      return error == EWOULDBLOCK ? fw::FsStatus::failure(fw::dos::kSharingViolation, error)
                                  : fw::status_from_errno(error);
    }
    *hold = std::make_unique<DescriptorHold>(fd);
    return fw::FsStatus::success();
  }

  fw::FsStatus sync_folder(std::string_view dos_folder) override {
    std::string path;
    if (fw::FsStatus status = host_path(dos_folder, &path); !status.ok()) return status;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return from_errno();
    // Syncing a folder makes its names durable, such as one just renamed; the content of the files
    // needs its own sync.
    int error = fsync(fd) != 0 ? errno : 0;
    close(fd);
    // Some file systems cannot sync a folder at all; their renames are then
    // as durable as the host makes them.
    if (error == EINVAL) error = 0;
    return error == 0 ? fw::FsStatus::success() : fw::status_from_errno(error);
  }

  fw::FsStatus path_facts(const std::string& path, FileFacts* facts) override {
    struct stat info;
    // For a link that leads nowhere this fails, while path_name_facts succeeds on it.
    if (stat(path.c_str(), &info) != 0) return from_errno();
    *facts = facts_of(info);
    return fw::FsStatus::success();
  }

  fw::FsStatus path_name_facts(const std::string& path, FileFacts* facts) override {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return from_errno();
    *facts = facts_of(info);
    return fw::FsStatus::success();
  }

  fw::FsStatus readable(const std::string& path) override {
    // Tried by opening, which asks the system the very question a later read will ask. A folder
    // passes as well.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return from_errno();
    close(fd);
    return fw::FsStatus::success();
  }

  fw::FsStatus create_new(const std::string& path) override {
    // O_EXCL makes test and creation one step: whatever has the name already, even a link that
    // leads nowhere, gives EEXIST. The mode is cut down by the umask.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return from_errno();
    close(fd);
    return fw::FsStatus::success();
  }

  fw::FsStatus make_link(const std::string& target, const std::string& link) override {
    // The target is stored as written and not checked; a relative one counts from the link's
    // folder, not from the current directory.
    if (symlink(target.c_str(), link.c_str()) != 0) return from_errno();
    return fw::FsStatus::success();
  }

  fw::FsStatus copy_file(const std::string& from, const std::string& to) override {
    std::error_code error;
    // An existing target is not overwritten. EEXIST stands in when nothing was copied and no error
    // was given.
    if (!std::filesystem::copy_file(from, to, error)) return fw::status_from_errno(error ? error.value() : EEXIST);
    return fw::FsStatus::success();
  }

  fw::FsStatus current_folder(std::string* folder) override {
    std::error_code error;
    std::filesystem::path here = std::filesystem::current_path(error);
    if (error) return fw::status_from_errno(error.value());
    *folder = here.string();
    return fw::FsStatus::success();
  }

  std::optional<std::string> environment(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    // A variable that is not set gives nullopt, one set to nothing gives an empty string.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  fw::FsStatus set_environment(const std::string& name, const std::string* value) override {
    // A null value removes the variable; the 1 replaces an existing value.
    const int done = value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    if (done != 0) return from_errno();
    return fw::FsStatus::success();
  }

  fw::FsStatus remove_path(const std::string& path) override {
    // unlink takes away a link itself and not its target, and does not remove folders.
    if (unlink(path.c_str()) != 0) return from_errno();
    return fw::FsStatus::success();
  }

  fw::FsStatus read_small_file(const std::string& path, int64_t most, std::string* text) override {
    text->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return from_errno();
    char buffer[4096];
    int error = 0;
    while (static_cast<int64_t>(text->size()) <= most) {
      // Reads one byte past the limit to detect a larger file: with most 5000 it asks for 4096 and
      // then 905 bytes, and 5001 in all gives EFBIG. The loop condition keeps want at 1 or more.
      const size_t want = std::min(sizeof buffer, static_cast<size_t>(most + 1 - static_cast<int64_t>(text->size())));
      ssize_t got = read(fd, buffer, want);
      // A signal that broke off the read is no error; the same bytes are asked for again.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = errno;
      if (got <= 0) break;
      text->append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    if (error == 0 && static_cast<int64_t>(text->size()) > most) error = EFBIG;
    return error == 0 ? fw::FsStatus::success() : fw::status_from_errno(error);
  }

  fw::FsStatus on_medium_of(const std::string& path, std::string_view dos_folder, bool* on) override {
    *on = false;
    std::string folder;
    if (fw::FsStatus status = host_path(dos_folder, &folder); !status.ok()) return status;
    struct stat drive, above, file;
    if (stat(folder.c_str(), &drive) != 0) return from_errno();
    // A file system mounted there is the medium, wherever else it shows.
    const bool mounted = stat((folder + "/..").c_str(), &above) == 0 && above.st_dev != drive.st_dev;
    // On a mounted medium the same device is proof enough. For a plain folder the device is the
    // whole disk's, so there the file must have a name directly in the folder.
    if (stat(path.c_str(), &file) == 0 && file.st_dev == drive.st_dev &&
        (mounted || (S_ISREG(file.st_mode) && named_in(folder, file)))) {
      *on = true;
      return fw::FsStatus::success();
    }
    // Covers what the test above leaves open: files in subfolders, and files not made yet. An
    // empty result skips the loop and leaves the answer false.
    const std::string real = real_path_of(path);
    // Climbs from the path towards the root: /media/floppy/x/y, then /media/floppy/x, then
    // /media/floppy, which is the drive's folder and ends the search. A name that does not exist
    // yet fails its stat and is passed over.
    for (std::string at = real; !at.empty(); at = parent_of(at)) {
      struct stat info;
      if (stat(at.c_str(), &info) == 0 && same_inode(info, drive)) {
        *on = true;
        break;
      }
      // The parent of "/" is "/" again, so without this the loop would not end.
      if (at == "/") break;
    }
    return fw::FsStatus::success();
  }

  fw::FsStatus writes_move_times(const std::string& host_folder, bool* moved) override {
    *moved = false;
    std::string probe = host_folder + "/.diskette-probe-XXXXXX";
    // mkstemp puts the final name into probe itself, which the unlink below relies on.
    int fd = mkstemp(probe.data());
    if (fd < 0) return from_errno();
    // A time long past, in whole seconds of an even number (FAT keeps two).
    const struct timespec past[2] = {{946684800, 0}, {946684800, 0}};
    struct stat set, written;
    int error = 0;
    // A write that falls short without failing leaves errno alone; cleared here, it shows that
    // case as 0, which then becomes EIO.
    errno = 0;
    // The order is the test: write, set the time back, note it, write again, note it again. Only
    // the second write can have moved the time between the two fstat calls.
    if (pwrite(fd, "0", 1, 0) != 1 || futimens(fd, past) != 0 || fstat(fd, &set) != 0 || pwrite(fd, "1", 1, 0) != 1 ||
        fstat(fd, &written) != 0)
      error = errno != 0 ? errno : EIO;
    // Closed and removed before any return below, so the probe does not stay behind on the medium.
    close(fd);
    unlink(probe.c_str());
    if (error != 0) return fw::status_from_errno(error);
    // A time that could not be set back tells nothing of what a write does.
    if (set.st_mtim.tv_sec != past[0].tv_sec || set.st_mtim.tv_nsec != 0) return fw::status_from_errno(ENOTSUP);
    // Times kept in whole seconds (FAT keeps two) stay as they were for
    // every write within the same ones; and FUSE answers stat from what the
    // kernel keeps of the file for a while, or from what its program says.
    struct statfs kind;
    // moved becomes true only on proof. A failed statfs counts as not FUSE, and a time that
    // happens to fall on a whole second counts as not moved, which errs towards false.
    const bool fuse = statfs(host_folder.c_str(), &kind) == 0 && kind.f_type == kFuseMagic;
    *moved = !fuse && written.st_mtim.tv_nsec != 0 &&
             (written.st_mtim.tv_sec != set.st_mtim.tv_sec || written.st_mtim.tv_nsec != set.st_mtim.tv_nsec);
    return fw::FsStatus::success();
  }

  const std::string& temporary_folder() const override { return temporary_folder_; }

  fw::FsStatus folder_medium(const std::string& host_folder, MediumFacts* medium) override {
    struct stat info, parent;
    if (stat(host_folder.c_str(), &info) != 0) return from_errno();
    if (!S_ISDIR(info.st_mode)) return fw::FsStatus::failure(fw::dos::kPathNotFound, ENOTDIR);
    struct statvfs facts;
    if (statvfs(host_folder.c_str(), &facts) != 0) return from_errno();
    // The mount's own flag, kept apart from write_refused, which holds the errno of the access
    // test and can be set on a medium mounted for writing.
    medium->read_only = (facts.f_flag & ST_RDONLY) != 0;
    medium->write_refused = access(host_folder.c_str(), W_OK) == 0 ? 0 : errno;
    medium->block_bytes = facts.f_bsize > 0 ? static_cast<int64_t>(facts.f_bsize) : 512;
    // f_bavail counts what an ordinary user may fill, in units of f_frsize and not f_bsize: 2847
    // units of 512 are 1457664 bytes. Both are widened first, so the product is a 64-bit one.
    medium->free_bytes = static_cast<int64_t>(facts.f_bavail) * static_cast<int64_t>(facts.f_frsize);
    medium->total_bytes = static_cast<int64_t>(facts.f_blocks) * static_cast<int64_t>(facts.f_frsize);
    // A mounted folder has another device than its parent; the root is its own parent and is known
    // by the equal inode.
    medium->medium_root = stat((host_folder + "/..").c_str(), &parent) == 0 &&
                          (info.st_dev != parent.st_dev || info.st_ino == parent.st_ino);
    // Marks a mount point with nothing on it, where writes would land on the disk beneath. The
    // table is read only when the folder is not a root.
    medium->nothing_mounted = !medium->medium_root && named_in_fstab(host_folder);
    return fw::FsStatus::success();
  }

  fw::FsStatus make_private_folder(const std::string& parent, std::unique_ptr<PrivateFolder>* folder) override {
    // mkdtemp replaces the X's in this string with a name not in use and makes the folder for its
    // owner alone.
    std::string pattern = parent + "/.diskette-job-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return from_errno();
    *folder = std::make_unique<PosixPrivateFolder>(std::move(pattern));
    return fw::FsStatus::success();
  }

  fw::FsStatus go_into(const std::string& host_folder) override {
    // Works on copies, so a failed chdir leaves the host as it was.
    fw::DriveMap drives = drives_;
    // Must come before the chdir: a drive mapped to "disk" from /home/u has to go on meaning
    // /home/u/disk afterwards.
    for (auto& [letter, path] : drives) path = absolute(path);
    std::string own = absolute(own_procedures_);
    if (chdir(host_folder.c_str()) != 0) return from_errno();
    drives_ = drives;
    // Called last with the map, as the move empties the local one that drives_ was just copied
    // from.
    file_system_.lead_to(std::move(drives));
    own_procedures_ = std::move(own);
    return fw::FsStatus::success();
  }

  const std::string& own_procedures() const override { return own_procedures_; }

  fw::FsStatus list_folder(const std::string& host_folder, std::vector<FolderEntry>* entries) override {
    entries->clear();
    DIR* dir = opendir(host_folder.c_str());
    if (!dir) return from_errno();
    // Entries come in the order the system gives them, which is not sorted.
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = host_folder + "/" + name;
      struct stat info;
      // stat follows links, so a link to an executable file counts as executable; one that leads
      // nowhere is still listed, as not executable.
      bool executable = stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
      entries->push_back({name, executable});
    }
    closedir(dir);
    return fw::FsStatus::success();
  }

  // The qualified name calls the free function; the bare one would find this method and call
  // itself for ever.
  Status check_trusted(const std::string& host_path) override { return procedures::check_trusted(host_path); }

  ChildProcesses& children() override { return *children_; }

  bool interrupted() override { return fw::process_signals::pending() != 0; }

 private:
  // Declared before file_system_, and so initialized first: the constructor copies the map here
  // before moving it into file_system_.
  fw::DriveMap drives_;
  DriveFiles file_system_;
  std::string own_procedures_;
  const std::string temporary_folder_;
  const std::unique_ptr<ChildProcesses> children_ = make_posix_child_processes();
};

}  // namespace

std::unique_ptr<Host> make_posix_host(fw::DriveMap drives, std::string own_procedures, std::string temporary_folder) {
  return std::make_unique<PosixHost>(std::move(drives), std::move(own_procedures), std::move(temporary_folder));
}

std::unique_ptr<Host> make_process_host() {
  const char* own = std::getenv(kProceduresVariable);
  const char* temporary = std::getenv("TMPDIR");
  // An unset procedures variable becomes an empty path, and a TMPDIR that is set but empty counts
  // as unset.
  return make_posix_host(fw::drives_from_environment(), own ? own : "", temporary && *temporary ? temporary : "/tmp");
}

}  // namespace procedures
