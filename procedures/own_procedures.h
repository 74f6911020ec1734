// What the command-file runner needs of the host: the folder of the
// operator's own procedures, its names, and whether a program there may
// run. Real in host-posix.cc; the tests hand procedures/testing/test_host.h.
#pragma once

#include <string>
#include <vector>

#include "framework/files/file_system.h"
#include "procedures/status.h"

namespace procedures {

// A name in a host folder.
struct FolderEntry {
  std::string name;
  bool executable = false;  // a regular file that this process may run
};

class OwnProcedures {
 public:
  virtual ~OwnProcedures() = default;

  // The folder of the operator's own procedures (DOS_PROCEDURES), a host
  // path; "" when there is none.
  virtual const std::string& own_procedures() const = 0;
  // The names in a host folder (without "." and ".."), in the host's order.
  virtual fw::FsStatus list_folder(const std::string& host_folder, std::vector<FolderEntry>* entries) = 0;
  // Succeeds when a program in that host folder, or that file, may run as
  // this user (procedures/trusted_folder.h); else fails with why not ("is
  // writable by others"), to follow its name in a message.
  virtual Status check_trusted(const std::string& host_path) = 0;
};

}  // namespace procedures
