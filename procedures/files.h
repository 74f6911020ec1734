// The files of the procedures, reached by DOS paths through the host's
// file services (drives from the host's drive map, names found without
// regard to case), with the few host facts the file services do not give:
// sizes, identities, and reading back from the medium itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "procedures/drive_host.h"
#include "procedures/status.h"
#include "procedures/wording.h"

namespace procedures {

class Sha256;

// The request that the front end left, where the procedures read it: the
// DVPARM file as the batch programs find it without an assignment.
constexpr char kRequestFile[] = "DVPARM.DAT";

// Called with the bytes done so far.
using Progress = std::function<void(int64_t done)>;

// Whether a file written is synced to its medium when it is closed, or
// later (by the read-back from the medium, or never: a scratch file that
// goes unread once its reader is done).
enum class Sync { kOnClose, kLater };

class DosFiles {
 public:
  // Its failures name a file as `wording`'s audience knows it, beside the
  // host path it is at.
  explicit DosFiles(DriveHost& host, Wording wording = {}) : host_(host), wording_(std::move(wording)) {}

  // The host path of a DOS path; fails for a drive without its DOS_DRIVE_X.
  Status host_path(const std::string& dos_path, std::string* path);

  // Whether a regular file is at the path (*size its size; *found false
  // for nothing there, and for a folder or device): fails only when the
  // host cannot tell, with its words, so that a failing medium is never
  // taken for one without the file. What that failure means is the caller's.
  Status find(const std::string& dos_path, bool* found, int64_t* size);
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
  // with zero bytes up to `padded_size`; synced to its medium. The bytes
  // read are added to `read_sum` where one is given.
  Status copy(const std::string& from, const std::string& to, int64_t padded_size, const Progress& progress = {},
              Sync sync = Sync::kOnClose, Sha256* read_sum = nullptr);
  // Creates the file with `text` as its content, synced to its medium.
  Status write_text(const std::string& dos_path, const std::string& text, Sync sync = Sync::kOnClose);
  // The last byte of a file that is not empty.
  bool last_byte(const std::string& dos_path, char* byte);
  // Creates `to` new with the bytes of `from`, in the one read that also
  // gives the checksum and size of `from` and adds each tap's part of it to
  // the tap's sum; fails when anything has the name `to` already (a file,
  // a link, a folder), which is left as it was. Not synced: the copy is a
  // private one that is read at once and removed.
  struct Tap {
    Sha256* sum;
    int64_t offset;
    int64_t length;
  };
  // *made tells whether `to` was created, whatever came after.
  Status copy_tapped(const std::string& from, const std::string& to, const std::vector<Tap>& taps, std::string* hex,
                     int64_t* size, bool* made, const Progress& progress = {});
  // Reads a file of at most `most` bytes as text, never more than one byte
  // past them: fails when the file is larger.
  Status read_at_most(const std::string& dos_path, int64_t most, std::string* text);
  // Reads the whole file as text (small files only: checksum files, job records).
  Status read_text(const std::string& dos_path, std::string* text);

  // The checksum (and size) of a file, and the text of a small one, as its
  // medium holds them: what was written reaches the medium and the host's
  // cached copy is dropped before the read. A sync or a drop that fails is
  // a failure.
  Status checksum_from_medium(const std::string& dos_path, std::string* hex, int64_t* size,
                              const Progress& progress = {});
  Status text_from_medium(const std::string& dos_path, std::string* text);

  Status truncate(const std::string& dos_path, int64_t size);
  // Adds the bytes at the end of an existing file, synced to its medium.
  Status append(const std::string& dos_path, const std::string& bytes);
  bool remove(const std::string& dos_path);

 private:
  // Reads `path` from `offset` in blocks, handing each to `take`, up to
  // `length` bytes (-1: to the end); a file that ends before them fails
  // unless `at_most`.
  Status read_blocks(const std::string& dos_path, int64_t offset, int64_t length,
                     const std::function<void(const char*, size_t)>& take, bool at_most = false);
  // "cannot write A:\FILSEC2.DAT (/media/floppy/FILSEC2.DAT): No space left
  // on device".
  Status failure(const std::string& what, const std::string& dos_path, fw::FsStatus status);

  DriveHost& host_;
  Wording wording_;
};

// What a failure of the host means to the operator: the host's own words
// when it gave an error, else ours.
std::string describe(fw::FsStatus status);

}  // namespace procedures
