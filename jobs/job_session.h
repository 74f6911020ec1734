// What a job's own steps run with once its private folder is made: the
// host with the operator's drives (their folders made absolute) and the
// private folder as the current directory, where the procedures keep their
// work files, and the operator on the job's standard input, its results on
// standard output and its prompts and progress on standard error (or the
// terminal: fw::terminal::prompt_descriptor), the procedures speaking in
// the operator's words, lines broken at the terminal's width.
#pragma once

#include <memory>
#include <string>

#include "jobs/work_folder.h"
#include "procedures/host.h"
#include "procedures/operator.h"

namespace jobs {

class JobSession {
 public:
  // `ahead`: bytes of the job's input that its front end did not take.
  JobSession(const char* job, bool verbose, std::string ahead = "");
  // The job's steps on the given host, with `answers` as all of the
  // operator's input and what the job says kept in *said and *complained.
  JobSession(const char* job, bool verbose, std::unique_ptr<procedures::Host> host, std::string answers,
             std::string* said, std::string* complained);
  // The operator's words and streams lead back to this session.
  JobSession(const JobSession&) = delete;
  JobSession& operator=(const JobSession&) = delete;

  // Goes into the private folder, which the session keeps from now on; a
  // drive given as a relative folder still leads where the operator meant
  // (Host::go_into).
  procedures::Status enter(std::unique_ptr<WorkFolder> folder);
  const WorkFolder& folder() const { return *folder_; }
  // The job's exit status once its steps ended with `status`: the private
  // folder goes, and when it cannot, the job says so and does not end as
  // done (1).
  int end(int status);

  procedures::Host& host() { return *host_; }
  procedures::Operator& op() { return op_; }
  const char* job() const { return job_; }
  bool verbose() const { return verbose_; }

  // A line of the job's own, on standard output; on standard error for complaints.
  void say(const std::string& line) { output_.say(line); }
  void complain(const std::string& line) { output_.complain(std::string(job_) + ": " + line); }
  // The procedures this session runs say their `dos_name` of a file as the
  // operator's `own_name`.
  void name_file(const std::string& dos_name, const std::string& own_name) {
    procedures::Wording wording = output_.wording();
    wording.name_file(dos_name, own_name);
    output_.speak_as(std::move(wording));
  }
  // A line shown only with --verbose.
  void note(const std::string& line) {
    if (verbose_) output_.say(line);
  }

 private:
  const char* job_;
  bool verbose_;
  procedures::OperatorInput input_;
  procedures::OperatorOutput output_;
  procedures::Operator op_;
  std::unique_ptr<procedures::Host> host_;
  std::unique_ptr<WorkFolder> folder_;  // declared after the host: it goes first
};

}  // namespace jobs
