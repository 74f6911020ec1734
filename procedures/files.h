// The files of the procedures, reached by DOS paths through the suite's
// file services (drives from DOS_DRIVE_A .. DOS_DRIVE_Z, names found
// without regard to case), with the few host facts the file services do
// not give: sizes, free space, and reading back from the medium itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/files/dos_path.h"
#include "framework/files/file_system.h"

namespace procedures {

class Sha256;

// The request that the front end left, where the procedures read it: the
// DVPARM file as the batch programs find it without an assignment.
constexpr char kRequestFile[] = "DVPARM.DAT";

// Called with the bytes done so far.
using Progress = std::function<void(int64_t done)>;

class Files {
 public:
  Files();
  ~Files();

  // The host path of a DOS path; "" with `problem` set for a drive without
  // its DOS_DRIVE_X.
  std::string host_path(const std::string& dos_path, std::string* problem) const;

  // The size of a regular file; false when there is none at the path.
  bool size_of(const std::string& dos_path, int64_t* size) const;

  // The checksum (and size) of a whole file.
  bool checksum(const std::string& dos_path, std::string* hex, int64_t* size, std::string* problem,
                const Progress& progress = {});
  // The same, in the one read that also adds the file's first `length`
  // bytes to `sum` (none without one).
  bool checksum_adding(const std::string& dos_path, int64_t length, Sha256* sum, std::string* hex, int64_t* size,
                       std::string* problem, const Progress& progress = {});
  // The checksum of `length` bytes of a file from byte `offset`.
  bool checksum_range(const std::string& dos_path, int64_t offset, int64_t length, std::string* hex,
                      std::string* problem);

  // Creates `to` (emptied when it exists) with the bytes of `from`, padded
  // with zero bytes up to `padded_size`; synced to its medium.
  bool copy(const std::string& from, const std::string& to, int64_t padded_size, std::string* problem,
            const Progress& progress = {});
  // Creates the file with `text` as its content, synced to its medium.
  bool write_text(const std::string& dos_path, const std::string& text, std::string* problem);
  // The last byte of a file that is not empty.
  bool last_byte(const std::string& dos_path, char* byte);
  // Reads the whole file as text (small files only: checksum files, job records).
  bool read_text(const std::string& dos_path, std::string* text, std::string* problem);

  // True when `copy` holds exactly the bytes of `original`. The copy is
  // read from its medium, not from the host's cache of what was written.
  bool verify(const std::string& original, const std::string& copy, std::string* problem,
              const Progress& progress = {});

  bool truncate(const std::string& dos_path, int64_t size, std::string* problem);
  // Adds the bytes at the end of an existing file, synced to its medium.
  bool append(const std::string& dos_path, const std::string& bytes, std::string* problem);
  bool remove(const std::string& dos_path);

 private:
  // Reads `path` from `offset` in blocks, handing each to `take`, up to
  // `length` bytes (-1: to the end).
  bool read_blocks(const std::string& dos_path, int64_t offset, int64_t length,
                   const std::function<void(const char*, size_t)>& take, std::string* problem);
  std::string failure(const std::string& what, const std::string& dos_path, fw::FsStatus status) const;

  // The drives as the environment maps them, read once for the file
  // services and the host paths alike.
  const fw::DriveMap drives_;
  std::unique_ptr<fw::FileSystem> file_system_;
};

// True when both host paths lead to one and the same file.
bool same_host_file(const std::string& a, const std::string& b);

// What a failure of the file services means to the operator.
std::string describe(fw::FsStatus status);

}  // namespace procedures
