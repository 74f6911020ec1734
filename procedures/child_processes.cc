/*
 * Words a failed start by its DOS error first, then by its path.
 */
#include "procedures/child_processes.h"

namespace procedures {

std::string not_started(const std::string& path, const fw::FsStatus& failure) {
  if (failure.error == fw::dos::kTooManyOpenFiles) return "pipe: " + failure.text();
  // An empty path fails with ENOENT, whose text alone would not tell why.
  if (path.empty())
    return "the folder of the suite's own programs is not known (/proc/self/exe cannot be read; is /proc "
           "mounted?), and no program is taken from anywhere else";
  return path + " could not be started: " + failure.text();
}

}  // namespace procedures
