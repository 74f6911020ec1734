// The host as the tools see it: the suite's file services for reading and
// writing files by DOS path, plus the few things the tools need beyond
// them (what a file or a medium is, removing and renaming, reading back
// from the medium itself, the operator's own procedures, starting programs).
// Built once in each tool's main from the environment of that moment (the
// drive map of DOS_DRIVE_A .. DOS_DRIVE_Z, DOS_PROCEDURES) and handed down;
// the tests hand a double instead (procedures/testing/test_host.h).
//
// Every DOS path is led to its host file by the file services' own rules
// (file_system-posix.h): drive A: is "A:" like any other path, never a host
// folder read from the environment a second time.
//
// Failures are FsStatus, as the file services report them: the DOS code
// and the host's errno behind it, mapped in one place (dos_error.cc), so
// that a message can carry the host's own words (FsStatus::text()).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/dos_path.h"
#include "framework/files/file_system.h"

namespace procedures {

// The environment variable that names the folder of the operator's own
// procedures.
constexpr char kProceduresVariable[] = "DOS_PROCEDURES";

// What the host tells of a file or folder.
struct FileFacts {
  bool regular = false;  // a regular file, not a folder, device, FIFO or socket
  bool folder = false;
  int64_t size = 0;
  int64_t modified = 0;  // seconds since 1970
  uint64_t device = 0;   // device and inode: the file's identity on the host
  uint64_t inode = 0;
  bool link = false;  // from entry(): the name is a symbolic link (regular and folder then false)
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

// A name in a host folder.
struct FolderEntry {
  std::string name;
  bool executable = false;  // a regular file that this process may run
};

// Where a started program's standard input and output lead.
struct ChildInput {
  int stdin_fd = -1;   // -1: inherited
  int stdout_fd = -1;  // -1: inherited
};

// A folder held against other runs of the tools until it goes.
class FolderHold {
 public:
  virtual ~FolderHold() = default;
};

// A private folder made by the host: it goes, with everything in it, when
// this goes (links inside go, never what they lead to), whatever became of
// the host that made it.
class PrivateFolder {
 public:
  virtual ~PrivateFolder() = default;
  virtual const std::string& path() const = 0;  // a host path
  // Removes the folder with everything in it now, for a job that says when
  // it could not: fails with the host's error on the first name that would
  // not go (what would not go stays, and the folder with it). Once this was
  // called, the folder is not removed again when this goes.
  virtual fw::FsStatus remove() = 0;
};

// Called while a program runs: on a timer, when the host draws progress.
using Tick = std::function<void()>;

class Host {
 public:
  virtual ~Host() = default;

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
  // Fails as facts(). Hosts without links give the facts.
  virtual fw::FsStatus entry(std::string_view dos_path, FileFacts* facts) { return this->facts(dos_path, facts); }

  // Opens a file of a diskette (a medium of foreign input) for reading
  // through the file services, judged on the file opened, not its name: a
  // symbolic link fails with the host's ELOOP and anything but a regular
  // file with 5 (access denied), unread and without waiting on a FIFO, so
  // that a name swapped after entry() told what it was is never followed.
  // Otherwise fails as FileSystem::open_input. Hosts without links open it
  // as any file.
  virtual fw::FsStatus open_foreign(std::string_view dos_path, int* handle) {
    return file_system().open_input(dos_path, fw::Share::kDenyNone, handle);
  }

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
  // sharing violation (32) when another run holds it. A host without such
  // locks holds nothing and succeeds.
  virtual fw::FsStatus hold_folder(std::string_view dos_folder, std::unique_ptr<FolderHold>* hold) {
    (void)dos_folder;
    hold->reset();
    return fw::FsStatus::success();
  }
  // The same for a folder named by a host path: the folder of a file that
  // a job names by the operator's own path.
  virtual fw::FsStatus hold_host_folder(const std::string& host_folder, std::unique_ptr<FolderHold>* hold) {
    (void)host_folder;
    hold->reset();
    return fw::FsStatus::success();
  }

  // Makes the names in a folder (a rename into place) reach its medium.
  virtual fw::FsStatus sync_folder(std::string_view dos_folder) {
    (void)dos_folder;
    return fw::FsStatus::success();
  }

  // The operator's own files, named by host paths as the operator gives
  // them on a job's command line (any name, of any length and case): what
  // a job needs of them beyond the file services. Each fails with the
  // host's errno behind a DOS code (2 for a name that is not there, 3 for
  // a missing folder on the way, 5 for one this process may not use).

  // The facts of the file at a host path, links followed.
  virtual fw::FsStatus path_facts(const std::string& path, FileFacts* facts) = 0;
  // The facts of the name itself, a link not followed (FileFacts::link).
  virtual fw::FsStatus path_entry(const std::string& path, FileFacts* facts) = 0;
  // Succeeds when this process may open the file for reading (it is opened
  // and closed again, nothing read).
  virtual fw::FsStatus readable(const std::string& path) = 0;
  // Creates an empty file where there is none; fails with 80 when the name
  // is taken (a file, folder or link, even one that leads nowhere), so that
  // nothing already there is ever emptied.
  virtual fw::FsStatus create_new(const std::string& path) = 0;
  // Makes `link` a symbolic link to `target`; fails with 80 when the name
  // is taken.
  virtual fw::FsStatus make_link(const std::string& target, const std::string& link) = 0;
  // Removes the name at a host path (a link itself, never what it leads to).
  virtual fw::FsStatus remove_path(const std::string& path) = 0;
  // Reads a file of at most `most` bytes into *text; fails with the host's
  // EFBIG when it is larger, having read no more than one byte past them.
  virtual fw::FsStatus read_small_file(const std::string& path, int64_t most, std::string* text) = 0;

  // Whether the file or folder at a host path, or the file that would be
  // made there, is on the medium of a DOS folder ("A:"): in that folder or
  // below it (links followed), on the file system mounted there, or the
  // same file as one of the folder's names (a hard link). A path whose
  // folder is not there is on no medium. Fails with the DOS folder's error
  // (15 for a drive that is not mapped, its host errno when it cannot be
  // examined).
  virtual fw::FsStatus on_medium_of(const std::string& path, std::string_view dos_folder, bool* on) = 0;
  // Whether a write in place into a file of the host folder moves the
  // file's modification time, so that FileFacts::unchanged_since tells a
  // file rewritten in place (some file systems, FUSE ones among them, keep
  // the times as they were). Found by trying it on a file of its own, made
  // new in the folder under a name no other run takes and removed at once.
  // Fails with the host's errno when it cannot be tried (a folder it may
  // not write, a file system that cannot set a time back); the caller then
  // takes it that such writes go untold.
  virtual fw::FsStatus writes_move_times(const std::string& host_folder, bool* moved) = 0;

  // The folder where a job makes its private folder ($TMPDIR when this
  // host was built, else /tmp).
  virtual const std::string& temporary_folder() const = 0;
  // The facts of the medium under a host folder, as medium() tells them.
  virtual fw::FsStatus folder_medium(const std::string& host_folder, MediumFacts* medium) = 0;
  // Makes a new folder of this user's alone (mode 0700, under a name no
  // other run takes) in `parent`; fails with the folder's error.
  virtual fw::FsStatus make_private_folder(const std::string& parent, std::unique_ptr<PrivateFolder>* folder) = 0;
  // Makes a host folder the current directory. The drives and the folder
  // of own procedures keep leading where they led: those given relative to
  // the old current directory are made absolute first. Fails with the
  // folder's error, the current directory unchanged.
  virtual fw::FsStatus go_into(const std::string& host_folder) = 0;

  // The folder of the operator's own procedures (DOS_PROCEDURES), a host
  // path; "" when there is none.
  virtual const std::string& own_procedures() const = 0;
  // The names in a host folder (without "." and ".."), in the host's order.
  virtual fw::FsStatus list_folder(const std::string& host_folder, std::vector<FolderEntry>* entries) = 0;
  // "" when a program in that host folder, or that file, may run as this
  // user (procedures/trusted_folder.h); else why not ("is writable by
  // others"), to follow its name in a message.
  virtual std::string why_not_trusted(const std::string& host_path) = 0;

  // The host path of the suite's program `name`.
  virtual std::string suite_program(const std::string& name) = 0;
  // Starts the executable at `path` (argv[0] = path, then `arguments`,
  // never through a shell) and waits for its end; *exit_status is its exit
  // status, 128 + the signal that ended it. `tick`, when given, is called
  // about every 100 ms meanwhile and whenever a signal arrives. Fails only
  // when the program could not be started.
  virtual fw::FsStatus run_program(const std::string& path, const std::vector<std::string>& arguments,
                                   const ChildInput& input, const Tick& tick, int* exit_status) = 0;
  // A batch program of the suite, run as run_program does, with standard
  // input and standard output on /dev/null: the procedure holds the
  // dialogue, so the program's halts (on standard error) end it at once
  // instead of waiting for an answer that would be taken from the
  // operator's script.
  virtual fw::FsStatus run_batch_program(const std::string& name, const std::vector<std::string>& arguments,
                                         const Tick& tick, int* exit_status) = 0;

  // True once SIGINT, SIGTERM or SIGHUP has arrived: long steps give up
  // between two blocks.
  virtual bool interrupted() = 0;
};

// The host of this process: the drives and DOS_PROCEDURES of the
// environment as it is at this call.
std::unique_ptr<Host> make_process_host();
// The same host with the drives, the folder of own procedures and the
// temporary folder given.
std::unique_ptr<Host> make_posix_host(fw::DriveMap drives, std::string own_procedures,
                                      std::string temporary_folder = "/tmp");

}  // namespace procedures
