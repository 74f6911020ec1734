// The host implementation of the file services.
//
// A DOS path leads to a host file this way: "\" separates directories; a
// drive X: stands for the directory named by DOS_DRIVE_X (a drive without
// one is invalid, error 15); a path without a drive is relative to the
// current directory, one starting with "\" to the host's root. Each
// component is looked up without regard to case when the exact name does not
// exist, so upper-case DOS names find the host's files; a new file is
// created with its name as given.
#pragma once

#include <memory>
#include <string>

#include "framework/files/dos_path.h"
#include "framework/files/file_system.h"

namespace fw {

std::unique_ptr<FileSystem> make_posix_file_system(DriveMap drives);

// The drives of DOS_DRIVE_A .. DOS_DRIVE_Z in the environment.
DriveMap drives_from_environment();

// The host path of a route: each component as it exists (matched without
// regard to case when the exact name is missing), or as given.
std::string host_path(const HostRoute& route);

}  // namespace fw
