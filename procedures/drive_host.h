// What the procedures need of the host: drive A: and the other DOS paths.
// The suite's file services for reading and writing files by DOS path, and
// beside them what a file or a medium is, removing and renaming, reading
// back from the medium itself, holding a folder against a second run, the
// programs they start and the operator breaking in. Real in host-posix.cc;
// the tests hand procedures/testing/test_host.h.
//
// Every DOS path is led to its host file by the file services' own rules
// (file_system-posix.h): drive A: is "A:" like any other path, never a host
// folder read from the environment a second time.
//
// Failures are FsStatus, as the file services report them: the DOS code
// and the host's errno behind it, mapped in one place (dos_error.cc), so
// that a message can carry the host's own words (FsStatus::text()).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/files/file_system.h"
#include "procedures/child_processes.h"

namespace procedures {

// What the host tells of a file or folder.
struct FileFacts {
  bool regular = false;  // a regular file, not a folder, device, FIFO or socket
  bool folder = false;
  int64_t size = 0;
  int64_t modified = 0;  // seconds since 1970
  uint64_t device = 0;   // device and inode: the file's identity on the host
  uint64_t inode = 0;
  bool link = false;  // from name_facts(): the name is a symbolic link (regular and folder then false)
  // The last change of the bytes and of the file itself (its status change,
  // which no write, truncation or rename can leave as it was), in
  // nanoseconds since 1970: with the size and the identity they tell
  // whether a file is still the one that was read.
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;
  int64_t hard_links = 1;  // the names the file has: more than one where it is hard-linked
  bool same_file(const FileFacts& other) const { return device == other.device && inode == other.inode; }
  // The same file, not written to, cut or replaced since `before` was told.
  bool unchanged_since(const FileFacts& before) const {
    return same_file(before) && regular == before.regular && size == before.size && modified_ns == before.modified_ns &&
           changed_ns == before.changed_ns;
  }
};

// What the host tells of the medium under a folder.
struct MediumFacts {
  bool read_only = false;     // mounted read-only: a write-protected diskette
  int write_refused = 0;      // 0 when this process may create files in the folder, else the host's errno
  int64_t block_bytes = 512;  // what a file takes on the medium is a whole number of these
  int64_t free_bytes = 0;     // what this process may still write
  int64_t total_bytes = 0;    // the medium's size; 0 when it tells none
  bool medium_root = false;   // the folder is the root of its medium (a mount point)
  // The folder is where /etc/fstab mounts a medium, and nothing is mounted
  // there: an empty drive, whatever the disk under it would take.
  bool nothing_mounted = false;
};

// A folder held against other runs of the tools until it goes.
class FolderHold {
 public:
  virtual ~FolderHold() = default;
};

class DriveHost {
 public:
  virtual ~DriveHost() = default;

  // The file services: open, read, write, sync, close by DOS path.
  virtual fw::FileSystem& file_system() = 0;

  // The host path of a DOS path, for messages and for comparing two files.
  // Fails with 15 for a drive that is not mapped. Where the exact name is
  // missing and several names match it without regard to case, the path
  // keeps the component as given (a file that does not exist): which of two
  // names is meant is never guessed.
  virtual fw::FsStatus host_path(std::string_view dos_path, std::string* path) = 0;

  // The facts of the file or folder at a DOS path (links followed). Fails
  // with 2 (3 for a missing folder on the way) when there is none, 15 for a
  // drive that is not mapped.
  virtual fw::FsStatus facts(std::string_view dos_path, FileFacts* facts) = 0;

  // The facts of the name itself, a link not followed (FileFacts::link):
  // what a diskette holds under a name, before anything of it is opened.
  // Fails as facts().
  virtual fw::FsStatus name_facts(std::string_view dos_path, FileFacts* facts) = 0;

  // Opens a file of a diskette (a medium of foreign input) for reading
  // through the file services, judged on the file opened, not its name: a
  // symbolic link fails with the host's ELOOP and anything but a regular
  // file with 5 (access denied), unread and without waiting on a FIFO, so
  // that a name swapped after name_facts() told what it was is never followed.
  // Otherwise fails as FileSystem::open_input.
  virtual fw::FsStatus open_foreign(std::string_view dos_path, int* handle) = 0;

  // The facts of the medium under a folder ("A:"). Fails with the folder's
  // error when it cannot be examined; a folder that is not one fails with 3.
  virtual fw::FsStatus medium(std::string_view dos_folder, MediumFacts* medium) = 0;

  // Removes a file; fails with 2 when there is none.
  virtual fw::FsStatus remove(std::string_view dos_path) = 0;

  // Gives a file another name on its medium, in one step, replacing a file
  // of that name.
  virtual fw::FsStatus rename(std::string_view from, std::string_view to) = 0;

  // Makes what was written to the file reach its medium and forgets the
  // host's cached copy of it, so that the next read comes from the medium.
  virtual fw::FsStatus drop_cached(std::string_view dos_path) = 0;

  // Holds a folder ("." or "A:") for this run alone: an exclusive lock on
  // the folder itself, never on a file in it, so that the batch programs'
  // own locks on the files they write are never in its way. Fails with the
  // sharing violation (32) when another run holds it, with the folder's
  // error when it cannot be opened; on a file system without such locks it
  // holds nothing (a null *hold) and succeeds.
  virtual fw::FsStatus hold_folder(std::string_view dos_folder, std::unique_ptr<FolderHold>* hold) = 0;

  // Makes the names in a folder (a rename into place) reach its medium;
  // fails with the folder's error. A file system that cannot sync a folder
  // at all makes its names as durable as it can, and this succeeds.
  virtual fw::FsStatus sync_folder(std::string_view dos_folder) = 0;

  // Whether the file or folder at a host path, or the file that would be
  // made there, is on the medium of a DOS folder ("A:"): in that folder or
  // below it (links followed), on the file system mounted there, or the
  // same file as one of the folder's names (a hard link). A path whose
  // folder is not there is on no medium. Fails with the DOS folder's error
  // (15 for a drive that is not mapped, its host errno when it cannot be
  // examined).
  virtual fw::FsStatus on_medium_of(const std::string& path, std::string_view dos_folder, bool* on) = 0;

  // The one owner of the programs that the tools start (child_processes.h).
  virtual ChildProcesses& children() = 0;

  // True once SIGINT, SIGTERM or SIGHUP has arrived: long steps give up
  // between two blocks.
  virtual bool interrupted() = 0;
};

}  // namespace procedures
