// The fault injector (tests/support/fault_inject.h says how it is steered):
// a shared library preloaded into a built program. Its open, read, write,
// fsync, close, lseek, ftruncate, rename, unlink, posix_fadvise, flock,
// statvfs, fstatfs, stat, lstat and fstat stand in front of the C library's; each
// counts the calls on the files of FAULT_DIR and fails the chosen one, and
// every other call goes straight through.
//
// Faults are made here rather than by tracing the program, because a write
// that stops part-way has to put some of its bytes on the file first.
#include "tests/support/fault_inject.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using e2e::FaultReport;

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using ReadFn = ssize_t (*)(int, void*, size_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using FdFn = int (*)(int);
using SeekFn = off_t (*)(int, off_t, int);
using TruncateFn = int (*)(int, off_t);
using RenameFn = int (*)(const char*, const char*);
using PathFn = int (*)(const char*);
using AdviseFn = int (*)(int, off_t, off_t, int);
using LockFn = int (*)(int, int);
using StatvfsFn = int (*)(const char*, struct statvfs*);
using FstatfsFn = int (*)(int, struct statfs*);
using StatFn = int (*)(const char*, struct stat*);
using FstatFn = int (*)(int, struct stat*);

struct Real {
  OpenFn open = nullptr;
  OpenFn open64 = nullptr;
  OpenAtFn openat = nullptr;
  OpenAtFn openat64 = nullptr;
  ReadFn read = nullptr;
  WriteFn write = nullptr;
  FdFn fsync = nullptr;
  FdFn fdatasync = nullptr;
  FdFn close = nullptr;
  SeekFn lseek = nullptr;
  SeekFn lseek64 = nullptr;
  TruncateFn ftruncate = nullptr;
  TruncateFn ftruncate64 = nullptr;
  RenameFn rename = nullptr;
  PathFn unlink = nullptr;
  AdviseFn posix_fadvise = nullptr;
  LockFn flock = nullptr;
  StatvfsFn statvfs = nullptr;
  FstatfsFn fstatfs = nullptr;
  StatFn stat = nullptr;
  StatFn lstat = nullptr;
  FstatFn fstat = nullptr;
};

constexpr int kMaxFd = 4096;

// One process, one injector: this is the state a preloaded library has once.
struct Injector {
  Real real;
  bool ready = false;
  bool elsewhere = false;  // FAULT_PROGRAM names another program: nothing counts
  char dir[4096] = "";
  size_t dir_length = 0;
  bool cwd_inside = false;
  int call = -1;
  uint64_t at = 0;
  int error = EIO;
  int64_t keep = -1;
  bool persist = false;
  int truncate_error = 0;
  FaultReport local{};
  FaultReport* report = &local;
  bool tracked[kMaxFd] = {};
  char paths[kMaxFd][64] = {};
  int follow_fd = -1;                         // a part-way call struck here: the next call on it fails
  char last_path[e2e::kFaultCalls][64] = {};  // the file of the last call of each kind
  int follow_call = -1;
};

Injector injector;

template <typename Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

int error_named(const char* name) {
  struct Named {
    const char* name;
    int value;
  };
  static const Named table[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EINTR", EINTR},   {"EDQUOT", EDQUOT},
                                {"EROFS", EROFS},   {"EACCES", EACCES}, {"EAGAIN", EAGAIN}, {"ENOMEDIUM", ENOMEDIUM},
                                {"EFBIG", EFBIG},   {"EBADF", EBADF},   {"ENOENT", ENOENT}, {"EMFILE", EMFILE},
                                {"EINVAL", EINVAL}, {"EPERM", EPERM}};
  for (const Named& entry : table)
    if (std::strcmp(entry.name, name) == 0) return entry.value;
  return EIO;
}

int call_named(const char* name) {
  for (int call = 0; call < e2e::kFaultCalls; ++call)
    if (std::strcmp(e2e::fault_call_name(call), name) == 0) return call;
  return -1;
}

void map_report(const char* path) {
  int fd = injector.real.open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (injector.real.ftruncate(fd, sizeof(FaultReport)) == 0) {
    void* area = mmap(nullptr, sizeof(FaultReport), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (area != MAP_FAILED) {
      injector.report = static_cast<FaultReport*>(area);
      std::memset(injector.report, 0, sizeof(FaultReport));
    }
  }
  injector.real.close(fd);
}

void set_up() {
  if (injector.ready) return;
  Real& real = injector.real;
  real.open = next<OpenFn>("open");
  real.open64 = next<OpenFn>("open64");
  real.openat = next<OpenAtFn>("openat");
  real.openat64 = next<OpenAtFn>("openat64");
  real.read = next<ReadFn>("read");
  real.write = next<WriteFn>("write");
  real.fsync = next<FdFn>("fsync");
  real.fdatasync = next<FdFn>("fdatasync");
  real.close = next<FdFn>("close");
  real.lseek = next<SeekFn>("lseek");
  real.lseek64 = next<SeekFn>("lseek64");
  real.ftruncate = next<TruncateFn>("ftruncate");
  real.ftruncate64 = next<TruncateFn>("ftruncate64");
  real.rename = next<RenameFn>("rename");
  real.unlink = next<PathFn>("unlink");
  real.posix_fadvise = next<AdviseFn>("posix_fadvise");
  real.flock = next<LockFn>("flock");
  real.statvfs = next<StatvfsFn>("statvfs");
  real.fstatfs = next<FstatfsFn>("fstatfs");
  real.stat = next<StatFn>("stat");
  real.lstat = next<StatFn>("lstat");
  real.fstat = next<FstatFn>("fstat");
  injector.ready = true;
  if (const char* program = std::getenv("FAULT_PROGRAM"); program && *program) {
    injector.elsewhere = std::strcmp(program, program_invocation_short_name) != 0;
    if (injector.elsewhere) return;
  }
  if (const char* dir = std::getenv("FAULT_DIR"); dir && *dir) {
    std::strncpy(injector.dir, dir, sizeof injector.dir - 1);
    injector.dir_length = std::strlen(injector.dir);
    while (injector.dir_length > 1 && injector.dir[injector.dir_length - 1] == '/')
      injector.dir[--injector.dir_length] = '\0';
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
      size_t n = injector.dir_length;
      injector.cwd_inside = std::strncmp(cwd, injector.dir, n) == 0 && (cwd[n] == '\0' || cwd[n] == '/');
    }
  }
  if (const char* call = std::getenv("FAULT_CALL")) injector.call = call_named(call);
  if (const char* at = std::getenv("FAULT_AT")) injector.at = std::strtoull(at, nullptr, 10);
  if (const char* error = std::getenv("FAULT_ERROR")) injector.error = error_named(error);
  if (const char* keep = std::getenv("FAULT_KEEP"); keep && *keep) injector.keep = std::strtoll(keep, nullptr, 10);
  if (const char* persist = std::getenv("FAULT_PERSIST")) injector.persist = std::strcmp(persist, "1") == 0;
  if (const char* error = std::getenv("FAULT_TRUNCATE_ERROR"); error && *error)
    injector.truncate_error = error_named(error);
  if (const char* report = std::getenv("FAULT_REPORT"); report && *report) map_report(report);
}

__attribute__((constructor)) void start() { set_up(); }

bool in_dir(const char* path) {
  if (injector.elsewhere || !injector.dir_length || !path) return false;
  if (path[0] != '/') return injector.cwd_inside;
  size_t n = injector.dir_length;
  return std::strncmp(path, injector.dir, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

bool counted(int fd) { return fd >= 0 && fd < kMaxFd && injector.tracked[fd]; }

void note_struck(int call, const char* path, int64_t size, int64_t kept) {
  FaultReport& r = *injector.report;
  r.struck = 1;
  r.struck_call = call;
  r.struck_error = injector.error;
  r.struck_size = size;
  r.struck_kept = kept;
  std::strncpy(r.struck_path, path ? path : "", sizeof r.struck_path - 1);
}

enum Strike { kPass, kNth, kLater };

// Counts a call of `call`'s kind and tells whether it is the one to fail,
// or one after it that fails as well.
Strike strikes(int call, const char* path) {
  FaultReport& r = *injector.report;
  uint64_t number = __atomic_add_fetch(&r.calls[call], 1, __ATOMIC_RELAXED);
  if (std::strcmp(path, injector.last_path[call]) != 0) {
    std::strncpy(injector.last_path[call], path, sizeof injector.last_path[call] - 1);
    if (r.turn_count[call] < 16) r.turns[call][r.turn_count[call]++] = number;
  }
  if (call != injector.call || injector.at == 0 || number < injector.at) return kPass;
  if (number == injector.at) return kNth;
  return injector.persist ? kLater : kPass;
}

// The follower of a part-way call (the next call of that kind on that
// file), or any call after the Nth on a device that has gone.
bool follows(int call, int fd, Strike strike) {
  if (strike == kLater) return true;
  if (injector.follow_fd != fd || injector.follow_call != call) return false;
  injector.follow_fd = injector.follow_call = -1;
  return true;
}

// How many bytes a part-way call lets through: FAULT_KEEP, but always fewer
// than asked for, so that the call does stop short.
int64_t part_of(size_t size) {
  if (injector.keep < 0 || size < 2) return -1;
  return injector.keep < static_cast<int64_t>(size) ? injector.keep : static_cast<int64_t>(size / 2);
}

int fail() {
  injector.report->failed = 1;
  errno = injector.error;
  return -1;
}

int opened(int fd, const char* path) {
  if (fd >= 0 && fd < kMaxFd && in_dir(path)) {
    injector.tracked[fd] = true;
    std::strncpy(injector.paths[fd], path, sizeof injector.paths[fd] - 1);
  }
  return fd;
}

mode_t mode_of(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

template <typename Open>
int open_counted(const char* path, Open open) {
  set_up();
  if (in_dir(path) && strikes(e2e::kFaultOpen, path) != kPass) {
    if (!injector.report->struck) note_struck(e2e::kFaultOpen, path, 0, 0);
    return fail();
  }
  return opened(open(), path);
}

// A read or a write: `transfer(n)` moves n bytes.
template <typename Transfer>
ssize_t transfer_counted(int call, int fd, size_t size, Transfer transfer) {
  set_up();
  if (!counted(fd)) return transfer(size);
  Strike strike = strikes(call, injector.paths[fd]);
  if (follows(call, fd, strike)) return fail();
  if (strike == kPass) return transfer(size);
  injector.report->struck_offset = injector.real.lseek(fd, 0, SEEK_CUR);
  int64_t part = part_of(size);
  if (part < 0) {
    note_struck(call, injector.paths[fd], static_cast<int64_t>(size), 0);
    return fail();
  }
  ssize_t moved = transfer(static_cast<size_t>(part));
  note_struck(call, injector.paths[fd], static_cast<int64_t>(size), moved);
  injector.follow_fd = fd;
  injector.follow_call = call;
  return moved;
}

// A call on a descriptor alone (fsync, lseek): `call()` makes it.
template <typename Call>
auto fd_counted(int kind, int fd, Call call) -> decltype(call()) {
  set_up();
  if (counted(fd) && strikes(kind, injector.paths[fd]) != kPass) {
    if (!injector.report->struck) note_struck(kind, injector.paths[fd], 0, 0);
    return fail();
  }
  return call();
}

// A call on one path (unlink, stat), or on two (rename: `second` may be
// null), counted when a path is in the directory, under the first of them
// that is.
template <typename Call>
int path_counted(int kind, const char* path, const char* second, Call call) {
  set_up();
  const char* counted_path = in_dir(path) ? path : in_dir(second) ? second : nullptr;
  if (counted_path && strikes(kind, counted_path) != kPass) {
    if (!injector.report->struck) note_struck(kind, counted_path, 0, 0);
    return fail();
  }
  return call();
}

// Once the fault has struck, every ftruncate fails when FAULT_TRUNCATE_ERROR
// says so: the cutting back after a broken write, not the emptying of an
// output at its open. Otherwise an ftruncate is a call of its own kind.
template <typename Truncate>
int truncate_counted(int fd, Truncate truncate) {
  set_up();
  if (counted(fd) && injector.truncate_error && injector.report->struck) {
    ++injector.report->truncates_failed;
    errno = injector.truncate_error;
    return -1;
  }
  return fd_counted(e2e::kFaultTruncate, fd, truncate);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_counted(path, [&] { return injector.real.open(path, flags, mode); });
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_counted(path, [&] { return injector.real.open64(path, flags, mode); });
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_counted(path, [&] { return injector.real.openat(dirfd, path, flags, mode); });
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = mode_of(flags, args);
  va_end(args);
  return open_counted(path, [&] { return injector.real.openat64(dirfd, path, flags, mode); });
}

ssize_t read(int fd, void* data, size_t size) {
  return transfer_counted(e2e::kFaultRead, fd, size, [=](size_t n) { return injector.real.read(fd, data, n); });
}

ssize_t write(int fd, const void* data, size_t size) {
  return transfer_counted(e2e::kFaultWrite, fd, size, [=](size_t n) { return injector.real.write(fd, data, n); });
}

int fsync(int fd) {
  return fd_counted(e2e::kFaultFsync, fd, [fd] { return injector.real.fsync(fd); });
}

int fdatasync(int fd) {
  return fd_counted(e2e::kFaultFsync, fd, [fd] { return injector.real.fdatasync(fd); });
}

// Linux releases the descriptor also when close reports an error, so a
// failing close closes it all the same.
int close(int fd) {
  set_up();
  if (!counted(fd)) return injector.real.close(fd);
  injector.tracked[fd] = false;
  if (injector.follow_fd == fd) injector.follow_fd = injector.follow_call = -1;
  bool strike = strikes(e2e::kFaultClose, injector.paths[fd]) != kPass;
  if (strike && !injector.report->struck) note_struck(e2e::kFaultClose, injector.paths[fd], 0, 0);
  int result = injector.real.close(fd);
  return strike ? fail() : result;
}

off_t lseek(int fd, off_t offset, int whence) {
  return fd_counted(e2e::kFaultSeek, fd, [=] { return injector.real.lseek(fd, offset, whence); });
}

off_t lseek64(int fd, off_t offset, int whence) {
  return fd_counted(e2e::kFaultSeek, fd, [=] { return injector.real.lseek64(fd, offset, whence); });
}

int ftruncate(int fd, off_t size) {
  return truncate_counted(fd, [=] { return injector.real.ftruncate(fd, size); });
}

int ftruncate64(int fd, off_t size) {
  return truncate_counted(fd, [=] { return injector.real.ftruncate64(fd, size); });
}

int rename(const char* from, const char* to) {
  return path_counted(e2e::kFaultRename, from, to, [=] { return injector.real.rename(from, to); });
}

int unlink(const char* path) {
  return path_counted(e2e::kFaultUnlink, path, nullptr, [=] { return injector.real.unlink(path); });
}

int stat(const char* path, struct stat* info) {
  return path_counted(e2e::kFaultStat, path, nullptr, [=] { return injector.real.stat(path, info); });
}

int lstat(const char* path, struct stat* info) {
  return path_counted(e2e::kFaultStat, path, nullptr, [=] { return injector.real.lstat(path, info); });
}

int fstat(int fd, struct stat* info) {
  return fd_counted(e2e::kFaultStat, fd, [=] { return injector.real.fstat(fd, info); });
}

int statvfs(const char* path, struct statvfs* facts) {
  return path_counted(e2e::kFaultStatfs, path, nullptr, [=] { return injector.real.statvfs(path, facts); });
}

int fstatfs(int fd, struct statfs* facts) {
  return fd_counted(e2e::kFaultStatfs, fd, [=] { return injector.real.fstatfs(fd, facts); });
}

int flock(int fd, int operation) {
  return fd_counted(e2e::kFaultLock, fd, [=] { return injector.real.flock(fd, operation); });
}

// posix_fadvise gives its error as its result and leaves errno alone.
int posix_fadvise(int fd, off_t offset, off_t length, int advice) {
  int result =
      fd_counted(e2e::kFaultAdvise, fd, [=] { return injector.real.posix_fadvise(fd, offset, length, advice); });
  return result == -1 ? errno : result;
}

}  // extern "C"
