// The host implementation of the file services.
//
// A DOS path leads to a host file this way: "\" separates directories; a
// drive X: stands for the directory named by DOS_DRIVE_X (a drive without
// one is invalid, error 15); a path without a drive is relative to the
// current directory, one starting with "\" to the host's root. Each
// component is looked up without regard to case when the exact name does not
// exist, so upper-case DOS names find the host's files; a new file is
// created with its name as given. Where several names match a component
// without regard to case (Big.dat and big.dat for BIG.DAT) nothing is
// guessed: the open fails as for a name that does not exist.
//
// Output and extension files that are host files are locked (flock, on the
// open file itself) for the life of their handle, so that a second writer,
// in this run or another, is refused with the sharing violation before it
// has emptied or written anything; so is an output that is the same host
// file as an input of this run, whatever links lead to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/files/dos_path.h"
#include "framework/files/file_system.h"

namespace fw {

std::unique_ptr<FileSystem> make_posix_file_system(DriveMap drives);

// The status of a failed host call: its errno as the file services report
// it (a critical device error, or the DOS code with the errno behind it).
FsStatus status_from_errno(int error);

// The drives of DOS_DRIVE_A .. DOS_DRIVE_Z in the environment.
DriveMap drives_from_environment();

// A component of a route whose exact name is missing, and the host paths of
// the names that match it without regard to case.
struct Ambiguity {
  std::string component;
  std::vector<std::string> matches;
};

// The host path of a route: each component as it exists, else the one name
// that matches it without regard to case, else as given. Returns 0, or the
// DOS error (2 for the last component, 3 for a directory) when the exact
// name is missing and several names match: *ambiguity then tells them, and
// the path holds the components as given from there on.
int host_path(const HostRoute& route, std::string* path, Ambiguity* ambiguity);
// The same where only the path counts: several names that match leave the
// component as given (a file that does not exist), never a guess.
std::string host_path(const HostRoute& route);

}  // namespace fw
