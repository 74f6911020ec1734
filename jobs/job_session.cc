#include "jobs/job_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "framework/console/process_signals-posix.h"
#include "framework/files/file_system-posix.h"
#include "procedures/wrap.h"

namespace jobs {

JobSession::JobSession(const char* job, bool verbose, std::string ahead)
    : job_(job), verbose_(verbose), input_(STDIN_FILENO, std::move(ahead)), op_{input_, output_} {
  // Ctrl-C, SIGTERM and SIGHUP are noted, not obeyed at once: the step at
  // work gives up at its next block or prompt, and the job ends through its
  // normal path, its private folder going with it.
  fw::process_signals::install();
  output_.wrap_at(procedures::terminal_columns(STDOUT_FILENO));
  host_ = procedures::make_process_host();
}

procedures::Status JobSession::enter(const WorkFolder& folder) {
  fw::DriveMap drives = fw::drives_from_environment();
  for (auto& [letter, path] : drives) path = absolute(path);
  const char* own = std::getenv(procedures::kProceduresVariable);
  std::string own_procedures = own && *own ? absolute(own) : "";
  if (chdir(folder.path().c_str()) != 0)
    return procedures::Status::failure("cannot go into " + folder.path() + ": " + std::strerror(errno));
  host_ = procedures::make_posix_host(std::move(drives), std::move(own_procedures));
  note("work folder: " + folder.path());
  return {};
}

}  // namespace jobs
