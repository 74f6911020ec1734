// What the jobs need of the host beyond drive A: and the DOS paths: the
// operator's own files by host path, the job's private folder and going
// into it, and the environment that its front end inherits. Real in
// host-posix.cc; the tests hand procedures/testing/test_host.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/files/file_system.h"
#include "procedures/drive_host.h"

namespace procedures {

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

class JobHost {
 public:
  virtual ~JobHost() = default;

  // The operator's own files, named by host paths as the operator gives
  // them on a job's command line (any name, of any length and case): what
  // a job needs of them beyond the file services. Each fails with the
  // host's errno behind a DOS code (2 for a name that is not there, 3 for
  // a missing folder on the way, 5 for one this process may not use).

  // The facts of the file at a host path, links followed.
  virtual fw::FsStatus path_facts(const std::string& path, FileFacts* facts) = 0;
  // The facts of the name itself, a link not followed (FileFacts::link).
  virtual fw::FsStatus path_name_facts(const std::string& path, FileFacts* facts) = 0;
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
  // Copies the file at `from` to a file made new at `to`; fails with 80
  // when the name `to` is taken, else with the host's errno.
  virtual fw::FsStatus copy_file(const std::string& from, const std::string& to) = 0;
  // The current directory, a host path; fails with the host's errno when it
  // cannot be told (it was removed).
  virtual fw::FsStatus current_folder(std::string* folder) = 0;
  // The value of an environment variable of this process as it is now;
  // nothing when it is not set.
  virtual std::optional<std::string> environment(const std::string& name) = 0;
  // Sets an environment variable of this process (`value` given) or removes
  // it (nullptr): the programs it starts inherit it. Fails with the host's
  // errno (ENOMEM, or EINVAL for a name with "=").
  virtual fw::FsStatus set_environment(const std::string& name, const std::string* value) = 0;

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
  // the old current directory are made absolute first, and the file
  // services that file_system() handed out before lead there too. Fails
  // with the folder's error, the current directory unchanged.
  virtual fw::FsStatus go_into(const std::string& host_folder) = 0;

  // Holds a folder named by a host path for this run alone, as
  // DriveHost::hold_folder holds one by DOS path: the folder of a file that
  // a job names by the operator's own path.
  virtual fw::FsStatus hold_host_folder(const std::string& host_folder, std::unique_ptr<FolderHold>* hold) = 0;
};

}  // namespace procedures
