#include "jobs/job.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "framework/files/command_line.h"
#include "framework/files/dos_path.h"
#include "framework/main/standard_descriptors.h"
#include "framework/main/standard_options.h"
#include "procedures/files.h"
#include "procedures/host.h"

namespace jobs {

namespace {

std::string usage(const Job& job) {
  std::string files;
  for (const std::string& name : job.command_files) files += (files.empty() ? "" : " and ") + name;
  return std::string("Usage: ") + job.name + " [NAME=VALUE]...\n\nRuns " + job.front_end +
         " with the assignments given, then its command file" +
         (job.command_files.size() > 1 ? "s\n" : "\n") + files +
         " through run-command-file, all on one standard input: the\nfront end's keys, then the answers to "
         "the procedures' prompts.\n\nSee man 1 " + job.name + ".\n";
}

}  // namespace

int run_job(const Job& job, int argc, char** argv) {
  if (std::optional<int> status = fw::answer_standard_option(argc, argv, [&] { return usage(job); }))
    return *status;
  // Before any file or pipe is opened.
  if (!fw::open_closed_standard_descriptors()) {
    job_says(job.name, std::string("/dev/null could not be opened: ") + std::strerror(errno));
    return 1;
  }
  std::unique_ptr<procedures::Host> host = procedures::make_process_host();
  JobInput input;
  return run_steps(job, std::vector<std::string>(argv + 1, argv + argc), fw::command_tail(argc, argv), *host, input);
}

int run_steps(const Job& job, const std::vector<std::string>& arguments, const std::string& tail,
              procedures::Host& host, Steps& steps) {
  // The command files follow the front end's assignments. A command line
  // that does not bind is left to the front end to refuse.
  fw::Assignments assignments;
  std::string message;
  bool bound = fw::bind_command_line(tail, &assignments, &message);
  if (bound && fw::file_path(fw::path_text("DVPARM", assignments)) != procedures::kRequestFile) {
    job_says(job.name, "the procedures read the request from DVPARM.DAT in the current directory; "
                       "start the job without an assignment of DVPARM");
    return 1;
  }

  StepEnd front_end = steps.run(host.suite_program(job.front_end), arguments);
  if (front_end.status != 0 || !bound) return front_end.status;
  if (front_end.keys_ran_out) {
    job_says(job.name, std::string("the keys ran out before ") + job.front_end + " accepted a request; nothing was done");
    return 1;
  }
  for (const std::string& name : job.command_files) {
    std::string file = fw::file_path(fw::path_text(name, assignments));
    // A step that ran to its end although Ctrl-C came meanwhile: the job
    // stops before the next one.
    if (steps.interrupted()) {
      job_says(job.name, "interrupted; " + file + " was not run");
      return 4;
    }
    // An empty command file (DIV3 when no listing is asked for) has nothing
    // to run: no process is started for it.
    if (procedures::FileFacts facts; host.facts(file, &facts).ok() && facts.regular && facts.size == 0) continue;
    StepEnd step = steps.run(host.suite_program("run-command-file"), {file});
    if (step.status != 0) return step.status;
  }
  return 0;
}

}  // namespace jobs
