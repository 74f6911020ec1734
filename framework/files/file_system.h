// The file services of the suite, in place of the DOS file handle services:
// every operating-system call that a record file makes goes through this one
// small interface. Paths are DOS paths (file_system-posix.cc says how they
// lead to host files); handles are small integers as DOS handles are.
//
// Every call reports an FsStatus: success, or the DOS extended error code of
// the failure. Host errors are mapped to those codes in one place
// (dos_error.cc). A critical device error (read-only medium, no medium, I/O
// error) is reported as such, so that the caller can ask the operator to
// cancel, ignore or retry (device_error.h) before it goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/files/dos_error.h"

namespace fw {

struct [[nodiscard]] FsStatus {
  int error = 0;          // DOS extended error code; 0 on success
  bool critical = false;  // a critical device error (error is then 83)
  int host_error = 0;     // the host's errno behind the failure; 0: none
  int signal = 0;         // a terminating signal ended the call's wait (error is then 31)

  bool ok() const { return error == 0; }
  static FsStatus success() { return {}; }
  static FsStatus failure(int error, int host_error = 0) { return {error, false, host_error, 0}; }
  static FsStatus critical_error(int host_error = 0) { return {dos::kFailOnCriticalError, true, host_error, 0}; }
  static FsStatus interrupted(int signal) { return {dos::kGeneralFailure, false, 0, signal}; }
  // The system's own words for the failure (strerror of the host error), or
  // the DOS meaning of the code when the host gave none.
  std::string text() const { return error_text(error, host_error); }
};

enum class Share {
  kDenyWriters,  // nobody else may write the file while it is open
  kDenyNone,
};

enum class CreateMode {
  kEmpty,  // an existing file loses its content
  kKeep,   // an existing file keeps its content (never emptied)
  kNew,    // only where the name is free: any file, link or folder of that name fails with 80, unopened
};

enum class Whence { kStart, kCurrent, kEnd };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading, positioned at its start. With
  // kDenyWriters the file is also locked against writers (on the host an
  // advisory shared lock), and the open fails with 32 (sharing violation)
  // while another holds it locked for writing. "CON" reads standard input,
  // "NUL" is empty.
  // Fails with the file's error (2 not found, 3 no such directory, 5 access
  // denied, 15 invalid drive ...); with 2 (3 for a directory) also when the
  // exact name is missing and several names match it without regard to case,
  // and with 32 when this file system has the file open for writing.
  virtual FsStatus open_input(std::string_view dos_path, Share share, int* handle) = 0;

  // Opens an existing file for reading and writing, positioned at its start.
  // Fails as open_input; never creates the file. The file is the caller's
  // alone while it is open: the open fails with 32 (sharing violation) when
  // another open of it, in this process or another, reads it denying writers
  // or writes it, and nobody else can open it so afterwards.
  virtual FsStatus open_update(std::string_view dos_path, int* handle) = 0;

  // Creates the file, or opens an existing one emptied (kEmpty) or as it is
  // (kKeep), for reading and writing at its start, the caller's alone as
  // open_update has it; a refused file is not emptied. A new file takes its
  // name as given where no name matches it without regard to case. "CON" is
  // standard output, "NUL" discards everything; a printer device cannot be
  // created (5).
  virtual FsStatus create(std::string_view dos_path, CreateMode mode, int* handle) = 0;

  // Reads `size` bytes, or fewer only when the end of the file comes first;
  // from a pipe, a FIFO or a terminal what has arrived (at least one byte
  // unless the input is over). 0 bytes: the end.
  virtual FsStatus read(int handle, char* data, size_t size, size_t* got) = 0;

  // Writes all `size` bytes or fails; *written counts the bytes that reached
  // the file before the failure. A write that stops short without a host
  // error (a full medium) fails with 31, as a full disk does.
  virtual FsStatus write(int handle, const char* data, size_t size, size_t* written) = 0;

  // Moves the position; *position receives the new one from the start.
  virtual FsStatus seek(int handle, int64_t offset, Whence whence, int64_t* position) = 0;

  // The file's length in bytes; -1 for a device, pipe or terminal, which
  // has none.
  virtual FsStatus size(int handle, int64_t* size) = 0;

  // Cuts the file to `size` bytes (the position does not move). A device
  // cannot be cut and succeeds unchanged.
  virtual FsStatus truncate(int handle, int64_t size) = 0;

  // Returns once everything written has reached the medium. A device
  // succeeds at once.
  virtual FsStatus sync(int handle) = 0;

  // Releases the handle, whatever the outcome.
  virtual FsStatus close(int handle) = 0;

  // True when both handles lead to one host file or device (standard output
  // twice, a file through a link), so that what is written to either
  // arrives in one stream.
  virtual bool same_file(int a, int b) = 0;

  // Why the last open failed when the file services themselves refused it
  // (several names match, the file is written by another run, an output is
  // an input of this run): what the DOS error code cannot tell. Empty when
  // the host refused it.
  virtual std::string last_refusal() const = 0;

  // Opens a file named by a host path, not a DOS path, for reading: the
  // format files, found along the host's PATH. Doubles that keep their
  // files by name may take it as any other path.
  virtual FsStatus open_host_input(std::string_view host_path, int* handle) {
    return open_input(host_path, Share::kDenyNone, handle);
  }

  // The host file a DOS path leads to, for messages: absolute where the
  // host has one, the DOS path itself otherwise.
  virtual std::string host_path_of(std::string_view dos_path) { return std::string(dos_path); }

  // Opens, reads and writes that wait (a pipe, a FIFO, a terminal) end when
  // SIGINT, SIGTERM or SIGHUP arrives: they fail with FsStatus::interrupted.
  // Those interrupted by any other signal go on as if nothing happened.
};

// Forwards every call to another file system: the base of doubles that
// change a single call.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem* target) : target_(target) {}

  FsStatus open_input(std::string_view dos_path, Share share, int* handle) override {
    return target_->open_input(dos_path, share, handle);
  }
  FsStatus open_update(std::string_view dos_path, int* handle) override {
    return target_->open_update(dos_path, handle);
  }
  FsStatus create(std::string_view dos_path, CreateMode mode, int* handle) override {
    return target_->create(dos_path, mode, handle);
  }
  FsStatus read(int handle, char* data, size_t size, size_t* got) override {
    return target_->read(handle, data, size, got);
  }
  FsStatus write(int handle, const char* data, size_t size, size_t* written) override {
    return target_->write(handle, data, size, written);
  }
  FsStatus seek(int handle, int64_t offset, Whence whence, int64_t* position) override {
    return target_->seek(handle, offset, whence, position);
  }
  FsStatus size(int handle, int64_t* size) override { return target_->size(handle, size); }
  FsStatus truncate(int handle, int64_t size) override { return target_->truncate(handle, size); }
  FsStatus sync(int handle) override { return target_->sync(handle); }
  FsStatus close(int handle) override { return target_->close(handle); }
  bool same_file(int a, int b) override { return target_->same_file(a, b); }
  std::string last_refusal() const override { return target_->last_refusal(); }
  FsStatus open_host_input(std::string_view host_path, int* handle) override {
    return target_->open_host_input(host_path, handle);
  }
  std::string host_path_of(std::string_view dos_path) override { return target_->host_path_of(dos_path); }

 protected:
  FileSystem* target() const { return target_; }
  // From now on every call goes to `target`.
  void retarget(FileSystem* target) { target_ = target; }

 private:
  FileSystem* target_;
};

// The file services of this process: host files, the drives taken from the
// DOS_DRIVE_A .. DOS_DRIVE_Z environment variables at this call.
std::unique_ptr<FileSystem> make_process_file_system();

}  // namespace fw
