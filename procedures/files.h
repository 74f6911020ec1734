// The files of the procedures, reached by DOS paths through the host's
// file services (drives from the host's drive map, names found without
// regard to case), with the few host facts the file services do not give:
// sizes, identities, and reading back from the medium itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "procedures/host.h"
#include "procedures/status.h"

namespace procedures {

class Sha256;

// The request that the front end left, where the procedures read it: the
// DVPARM file as the batch programs find it without an assignment.
constexpr char kRequestFile[] = "DVPARM.DAT";

// Called with the bytes done so far.
using Progress = std::function<void(int64_t done)>;

class Files {
 public:
  explicit Files(Host& host) : host_(host) {}

  // The host path of a DOS path; fails for a drive without its DOS_DRIVE_X.
  Status host_path(const std::string& dos_path, std::string* path);

  // The size of a regular file; false when there is none at the path.
  bool size_of(const std::string& dos_path, int64_t* size);
  // True when both DOS paths lead to one and the same host file or folder.
  bool same_file(const std::string& a, const std::string& b);

  // The checksum (and size) of a whole file.
  Status checksum(const std::string& dos_path, std::string* hex, int64_t* size, const Progress& progress = {});
  // The same, in the one read that also adds the file's first `length`
  // bytes to `sum` (none without one).
  Status checksum_adding(const std::string& dos_path, int64_t length, Sha256* sum, std::string* hex, int64_t* size,
                         const Progress& progress = {});
  // The checksum of `length` bytes of a file from byte `offset`.
  Status checksum_range(const std::string& dos_path, int64_t offset, int64_t length, std::string* hex);

  // Creates `to` (emptied when it exists) with the bytes of `from`, padded
  // with zero bytes up to `padded_size`; synced to its medium.
  Status copy(const std::string& from, const std::string& to, int64_t padded_size, const Progress& progress = {});
  // Creates the file with `text` as its content, synced to its medium.
  Status write_text(const std::string& dos_path, const std::string& text);
  // The last byte of a file that is not empty.
  bool last_byte(const std::string& dos_path, char* byte);
  // Reads the whole file as text (small files only: checksum files, job records).
  Status read_text(const std::string& dos_path, std::string* text);

  // Succeeds when `copy` holds exactly the bytes of `original`. The copy is
  // read from its medium, not from the host's cache of what was written.
  Status verify(const std::string& original, const std::string& copy, const Progress& progress = {});

  Status truncate(const std::string& dos_path, int64_t size);
  // Adds the bytes at the end of an existing file, synced to its medium.
  Status append(const std::string& dos_path, const std::string& bytes);
  bool remove(const std::string& dos_path);

 private:
  // Reads `path` from `offset` in blocks, handing each to `take`, up to
  // `length` bytes (-1: to the end).
  Status read_blocks(const std::string& dos_path, int64_t offset, int64_t length,
                     const std::function<void(const char*, size_t)>& take);
  // "cannot write A:\FILSEC2.DAT (/media/floppy/FILSEC2.DAT): No space left
  // on device".
  Status failure(const std::string& what, const std::string& dos_path, fw::FsStatus status);

  Host& host_;
};

// What a failure of the host means to the operator: the host's own words
// when it gave an error, else ours.
std::string describe(fw::FsStatus status);

}  // namespace procedures
