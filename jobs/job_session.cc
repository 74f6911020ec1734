#include "jobs/job_session.h"

#include "framework/console/process_signals-posix.h"
#include "framework/console/terminal-posix.h"
#include "procedures/procedures.h"
#include "procedures/wrap.h"

namespace jobs {

JobSession::JobSession(const char* job, bool verbose, std::string ahead)
    : job_(job), verbose_(verbose), input_(procedures::kStandardInput, std::move(ahead)), op_{input_, output_} {
  // Ctrl-C, SIGTERM and SIGHUP are noted, not obeyed at once: the step at
  // work gives up at its next block or prompt, and the job ends through its
  // normal path, its private folder going with it.
  fw::process_signals::install();
  // The results on standard output, the dialogue where the operator sees
  // it, as the system's own tools that ask do: a log of standard output
  // never swallows a prompt.
  const int prompt_fd = fw::terminal::prompt_descriptor();
  output_.prompts_to(prompt_fd, fw::terminal::is_terminal(prompt_fd), procedures::terminal_columns(prompt_fd));
  output_.wrap_at(procedures::terminal_columns(procedures::kStandardOutput),
                  procedures::terminal_columns(procedures::kStandardError));
  output_.speak_as(procedures::kJobWording);
  host_ = procedures::make_process_host();
}

JobSession::JobSession(const char* job, bool verbose, std::unique_ptr<procedures::Host> host, std::string answers,
                       std::string* said, std::string* complained)
    : job_(job),
      verbose_(verbose),
      input_(-1, std::move(answers)),
      output_(said, complained),
      op_{input_, output_},
      host_(std::move(host)) {
  output_.speak_as(procedures::kJobWording);
}

procedures::Status JobSession::enter(std::unique_ptr<WorkFolder> folder) {
  folder_ = std::move(folder);
  if (fw::FsStatus entered = host_->go_into(folder_->path()); !entered.ok())
    return procedures::Status::failure("cannot go into " + folder_->path() + ": " + entered.text());
  note("work folder: " + folder_->path());
  return {};
}

int JobSession::end(int status) {
  if (!folder_) return status;
  procedures::Status removed = folder_->remove();
  folder_.reset();
  if (removed.ok()) return status;
  complain(removed.why());
  return status == procedures::kDone ? procedures::kRefused : status;
}

}  // namespace jobs
