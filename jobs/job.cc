#include "jobs/job.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "framework/console/process_signals-posix.h"
#include "framework/files/command_line.h"
#include "framework/files/dos_path.h"
#include "framework/main/standard_descriptors.h"
#include "framework/main/standard_options.h"
#include "jobs/combine_command.h"
#include "jobs/divide_command.h"
#include "jobs/job_options.h"
#include "jobs/job_session.h"
#include "jobs/work_folder.h"
#include "layouts/parameter_record.h"
#include "procedures/arguments.h"
#include "procedures/diskette.h"
#include "procedures/files.h"
#include "procedures/procedures.h"

namespace jobs {

namespace {

const Job kDivide{"divide-job", "divide-prompt", {"DVPARM", "DIV2", "DIV3"}};
const Job kCombine{"combine-job", "combine-prompt", {"DVPARM", "CMB2"}};
// Far more than the one record a front end writes.
constexpr int64_t kLargestRequest = 4096;

std::string divide_usage() {
  return "Usage: divide-job [--drive-type=N] [--recovery=M] [--diskette=N] [--verbose]\n"
         "                  [--] FILE\n"
         "       divide-job [NAME=VALUE]...\n"
         "       divide-job -h|--help | -V|--version\n\n"
         "Divides FILE (any path) onto diskettes in drive A: (DOS_DRIVE_A), one section\n"
         "on each, every one read back; --drive-type 1 to 4 as on the divide screen\n"
         "(default 2, 3.5-inch 1.44 MB), --recovery=M adds M recovery diskettes (1 to 3),\n"
         "any M of which stand for as many lost ones, --diskette=N writes section N alone\n"
         "(Rr: recovery diskette r). Without FILE, divide-prompt shows its form and the\n"
         "job carries out its request.\n\n"
         "The prompts and progress go to standard error (or the terminal when both\n"
         "outputs go to files), what was done to standard output.\n\n"
         "See man 1 divide-job.\n";
}

std::string combine_usage() {
  return "Usage: combine-job --rebuild [--to=FILE] [--verbose]\n"
         "       combine-job --check [--verbose]\n"
         "       combine-job [NAME=VALUE]...\n"
         "       combine-job -h|--help | -V|--version\n\n"
         "--rebuild asks for each diskette of a job in drive A: (DOS_DRIVE_A) in turn and\n"
         "rebuilds the divided file under its own name here, or as FILE; --check checks\n"
         "every diskette against its job record and joins nothing. Without options,\n"
         "combine-prompt shows its form for the join of one section.\n\n"
         "The prompts and progress go to standard error (or the terminal when both\n"
         "outputs go to files), what was done to standard output.\n\n"
         "See man 1 combine-job.\n";
}

// A drive letter that the operator's environment maps to nothing.
char free_drive(procedures::Host& host) {
  for (char letter = 'Z'; letter > 'B'; --letter)
    if (!host.environment(std::string("DOS_DRIVE_") + letter)) return letter;
  return 0;
}

std::string field(const std::string& record, parameter_record::Span span) {
  if (static_cast<int>(record.size()) < span.position - 1 + span.length) return "";
  return procedures::without_blanks(
      record.substr(static_cast<size_t>(span.position - 1), static_cast<size_t>(span.length)));
}

// A DOS name as a path that adds no extension: "BIG" is BIG. and stays BIG.
std::string as_typed(const std::string& name) { return name.find('.') == std::string::npos ? name + "." : name; }

// The front end's form, in a private folder of the job's own.
class FormJob {
 public:
  // `arguments`: the front end's assignments, without the job's --verbose.
  FormJob(const Job& job, std::vector<std::string> arguments) : job_(job), arguments_(std::move(arguments)) {}

  // 0 with the request read; else the exit status to end with.
  int ask(Request* request, std::unique_ptr<WorkFolder>* folder);
  std::string unread() const { return input_.unread(); }

 private:
  const Job& job_;
  std::vector<std::string> arguments_;
  ProgramSteps input_;
};

int FormJob::ask(Request* request, std::unique_ptr<WorkFolder>* folder) {
  std::unique_ptr<procedures::Host> host = procedures::make_process_host();
  if (procedures::Status made = WorkFolder::make(*host, {host->temporary_folder(), "."}, 1 << 20, folder); !made.ok()) {
    job_says(job_.name, made.why());
    return 1;
  }
  char drive = free_drive(*host);
  if (drive == 0) {
    job_says(job_.name, "every drive letter from C: to Z: is mapped; the job has none left for its work folder");
    return 1;
  }
  std::string tail;
  for (const std::string& argument : arguments_) tail += (tail.empty() ? "" : " ") + argument;
  return run_front_end(job_, arguments_, tail, (*folder)->path(), drive, *host, input_, request);
}

int form_divide(const std::vector<std::string>& assignments, bool verbose) {
  FormJob form(kDivide, assignments);
  Request request;
  std::unique_ptr<WorkFolder> folder;
  if (int status = form.ask(&request, &folder); status != 0 || !request.given) return status;
  using namespace parameter_record::divide;
  HostFile file;
  std::string name = field(request.text, kFileName), path = field(request.text, kPath);
  file.drive_type = field(request.text, kDriveType).empty() ? 0 : request.text[kDriveType.position - 1] - '0';
  // Where the command line of the drive type finds the file: types 1 and
  // 4 in the current directory, 2 and 3 in the path.
  std::string dos_path = file.drive_type == 2 || file.drive_type == 3
                             ? procedures::join_folder_and_name(path, as_typed(name))
                             : as_typed(name);
  std::unique_ptr<procedures::Host> host = procedures::make_process_host();
  if (fw::FsStatus found = host->host_path(dos_path, &file.path); !found.ok()) {
    job_says(kDivide.name, dos_path + " cannot be found: " + procedures::describe(found));
    return procedures::kRefused;
  }
  file.name = procedures::shown_name(name);
  // The form's folder holds its request and command files alone.
  procedures::Status removed = folder->remove();
  folder.reset();
  if (!removed.ok()) job_says(kDivide.name, removed.why());
  JobSession session(kDivide.name, verbose, form.unread());
  int status = session.end(divide_host_file(session, file));
  return status == procedures::kDone && !removed.ok() ? procedures::kRefused : status;
}

// Leads the DOS name into the private folder, to the operator's file of
// that name here; the file is made empty when there is none. *made tells.
procedures::Status link_operator_file(procedures::Host& host, const std::string& dos_name, const WorkFolder& folder,
                                      bool create, bool* made) {
  std::string path;
  if (fw::FsStatus found = host.host_path(dos_name, &path); !found.ok())
    return procedures::Status::failure(dos_name + " cannot be found: " + procedures::describe(found));
  path = absolute(host, path);
  *made = false;
  procedures::FileFacts facts;
  fw::FsStatus examined = create ? host.path_facts(path, &facts) : fw::FsStatus::success();
  if (!examined.ok() && examined.error != fw::dos::kFileNotFound && examined.error != fw::dos::kPathNotFound)
    return procedures::Status::failure("cannot examine " + path + ": " + examined.text());
  if (!examined.ok()) {
    if (fw::FsStatus created = host.create_new(path); !created.ok())
      return procedures::Status::failure("cannot create " + path + ": " + created.text());
    *made = true;
  }
  std::string link = folder.file(procedures::in_capitals(fw::file_path(dos_name)));
  if (fw::FsStatus linked = host.make_link(path, link); !linked.ok())
    return procedures::Status::failure("cannot link " + path + " into " + folder.path() + ": " + linked.text());
  return {};
}

// Without drive A: the join takes the section from the current directory:
// the section and its checksum file and job record are copied into the
// private folder, where SYSCB2 finds them beside each other. Anything but
// a regular file is linked instead, for SYSCB2 to refuse as it refuses it
// the DOS way.
procedures::Status copy_section_here(procedures::Host& host, const std::string& from, const WorkFolder& folder) {
  const std::string stem = from.substr(0, from.rfind('.'));
  for (const std::string& dos_name : {from, stem + ".SUM", stem + ".JOB"}) {
    std::string path;
    procedures::FileFacts facts;
    if (!host.host_path(dos_name, &path).ok() || !host.path_name_facts(path, &facts).ok()) continue;
    const std::string copy = folder.file(procedures::in_capitals(fw::file_path(dos_name)));
    std::string why;
    if (facts.regular) {
      if (fw::FsStatus copied = host.copy_file(path, copy); !copied.ok()) why = copied.text();
    } else if (fw::FsStatus linked = host.make_link(absolute(host, path), copy); !linked.ok()) {
      why = linked.text();
    }
    if (!why.empty()) return procedures::Status::failure("cannot copy " + path + " into " + folder.path() + ": " + why);
  }
  return {};
}

int form_combine(const std::vector<std::string>& assignments, bool verbose) {
  FormJob form(kCombine, assignments);
  Request request;
  std::unique_ptr<WorkFolder> folder;
  if (int status = form.ask(&request, &folder); status != 0 || !request.given) return status;
  using namespace parameter_record::combine;
  const std::string from = field(request.text, kFromName) + "." + field(request.text, kFromExtension);
  const std::string to = field(request.text, kToName) + "." + field(request.text, kToExtension);
  JobSession session(kCombine.name, verbose, form.unread());
  // The section is read from drive A: when there is one, else from here.
  bool from_here = procedures::drive_a_folder(session.host()).empty(), made = false;
  procedures::Status linked;
  if (from_here) linked = copy_section_here(session.host(), from, *folder);
  if (linked.ok()) linked = link_operator_file(session.host(), to, *folder, true, &made);
  if (!linked.ok()) {
    session.complain(linked.why());
    return procedures::kRefused;
  }
  std::string to_path;
  (void)session.host().host_path(to, &to_path);
  to_path = absolute(session.host(), to_path);
  if (procedures::Status entered = session.enter(std::move(folder)); !entered.ok()) {
    session.complain(entered.why());
    return session.end(procedures::kStopped);
  }
  session.name_file(procedures::shown_name(procedures::in_capitals(to)), name_of(to_path));
  session.note("SYSCB2 INFILE1=" + from + ",INFILE2=" + to);
  // The join speaks as the job.
  int status = procedures::join_section_file(session.host(), session.op(), "INFILE1=" + from + ",INFILE2=" + to,
                                             nullptr, kCombine.name);
  procedures::FileFacts facts;
  if (made && status != procedures::kDone && session.host().path_facts(to_path, &facts).ok() && facts.size == 0)
    (void)session.host().remove_path(to_path);
  return session.end(status);
}

}  // namespace

int run_front_end(const Job& job, const std::vector<std::string>& arguments, const std::string& tail,
                  const std::string& folder, char drive, procedures::Host& host, Steps& steps, Request* request) {
  // The job reads the request where it leads the front end's DVPARM. A
  // command line that does not bind is left to the front end to refuse.
  fw::Assignments assignments;
  std::string message;
  bool bound = fw::bind_command_line(tail, &assignments, &message);
  if (bound && fw::file_path(fw::path_text("DVPARM", assignments)) != procedures::kRequestFile) {
    job_says(job.name, "the job reads the request of " + std::string(job.front_end) +
                           " itself; start the job without an assignment of DVPARM");
    return 1;
  }
  // The operator's own assignments come first and win; the job's lead the
  // rest into its private folder, never among the operator's files.
  std::vector<std::string> with_folder = arguments;
  const std::string letter(1, drive);
  for (const std::string& name : job.work_files) with_folder.push_back(name + "=" + letter + ":" + name + ".DAT");
  const std::string variable = "DOS_DRIVE_" + letter;
  if (fw::FsStatus set = host.set_environment(variable, &folder); !set.ok()) {
    job_says(job.name, "cannot set " + variable + ": " + set.text());
    return 1;
  }
  StepEnd front_end = steps.run(host.children().suite_program(job.front_end), with_folder);
  (void)host.set_environment(variable, nullptr);  // the job's own steps never use the drive
  if (front_end.status != 0 || !bound) return front_end.status;
  if (front_end.keys_ran_out) {
    job_says(job.name,
             std::string("the keys ran out before ") + job.front_end + " accepted a request; nothing was done");
    return 1;
  }
  if (steps.interrupted()) {
    job_says(job.name, "interrupted; nothing was done");
    return 4;
  }
  // No request file, or an empty one, is option 99; one that cannot be
  // read is never taken for it.
  std::string text;
  if (fw::FsStatus read = host.read_small_file(folder + "/" + procedures::kRequestFile, kLargestRequest, &text);
      !read.ok() && read.error != fw::dos::kFileNotFound) {
    job_says(job.name, std::string("cannot read the request of ") + job.front_end + ": " + read.text());
    return 1;
  } else if (!read.ok()) {
    text.clear();
  }
  request->given = !text.empty();
  request->text = text;
  return 0;
}

// Before any file or pipe is opened: a closed standard input, output or
// error is /dev/null, so that no descriptor the job opens takes its place.
bool standard_descriptors_open(const char* job) {
  if (fw::open_closed_standard_descriptors()) return true;
  job_says(job, std::string("/dev/null could not be opened: ") + std::strerror(errno));
  return false;
}

namespace {

// A command line that the job cannot take: what is wrong, and where to look.
int usage_error(const char* job, const std::string& problem) {
  job_says(job, problem);
  std::fprintf(stderr, "Try '%s --help' for more information.\n", job);
  return 1;
}

// The end of every run of a job, its private folder already gone: standard
// output checked, and a job stopped by Ctrl-C (SIGTERM, SIGHUP) ends by that
// signal, so that the shell loop or make that started it stops too.
int finish(const char* job, int status) {
  status = fw::close_standard_output(job, status);
  fw::process_signals::end_by_pending_signal();
  return status;
}

}  // namespace

int run_divide_job(int argc, char** argv) {
  DivideOptions options;
  if (procedures::Status parsed = parse_divide_options(std::vector<std::string>(argv + 1, argv + argc), &options);
      !parsed.ok())
    return usage_error(kDivide.name, parsed.why());
  if (options.help) return fw::answer_help(kDivide.name, divide_usage());
  if (options.version) return fw::answer_version(kDivide.name);
  if (!standard_descriptors_open(kDivide.name)) return 1;
  return finish(kDivide.name,
                options.form ? form_divide(options.assignments, options.verbose) : run_divide_command(options));
}

int run_combine_job(int argc, char** argv) {
  CombineOptions options;
  if (procedures::Status parsed = parse_combine_options(std::vector<std::string>(argv + 1, argv + argc), &options);
      !parsed.ok())
    return usage_error(kCombine.name, parsed.why());
  if (options.help) return fw::answer_help(kCombine.name, combine_usage());
  if (options.version) return fw::answer_version(kCombine.name);
  if (!standard_descriptors_open(kCombine.name)) return 1;
  return finish(kCombine.name, options.mode == CombineOptions::Mode::kForm
                                   ? form_combine(options.assignments, options.verbose)
                                   : run_combine_command(options));
}

}  // namespace jobs
