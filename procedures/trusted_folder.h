// Whether an operator's own procedure may run. A program found in a folder
// runs as the user who starts the runner; whoever can write the folder or
// the file chooses what that program does. So a procedure runs only from a
// folder owned by the user or root that no group and no other user can
// write, and only when the file is likewise.
#pragma once

#include <string>

#include "procedures/status.h"

namespace procedures {

// Succeeds when `path` (a folder or a file; a symlink counts as what it
// points to) is owned by the effective user or root and writable by neither
// its group nor others; else fails with why not, to follow its name in a
// message: "is writable by others", "is owned by another user (uid 65534)",
// "cannot be examined: No such file or directory".
Status check_trusted(const std::string& path);

}  // namespace procedures
