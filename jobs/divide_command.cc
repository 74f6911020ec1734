#include "jobs/divide_command.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/console/visible_text.h"
#include "procedures/arguments.h"
#include "procedures/diskette.h"
#include "procedures/diskette_contents.h"
#include "procedures/job_record.h"
#include "procedures/procedures.h"

namespace jobs {

namespace {

// The DOS name that stands for the operator's file in the private folder:
// a link to it, so that any host path, of any length and case, is divided.
constexpr char kStandIn[] = "DIVIDED.DAT";

std::string count_of(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// " and the 2 recovery diskettes", after the diskettes of the sections.
std::string recovery_too(int recovery) {
  if (recovery == 0) return "";
  return recovery == 1 ? " and the recovery diskette" : " and the " + count_of(recovery, "", "recovery diskettes");
}

// Whether the file can be divided, judged before anything is made.
procedures::Status check_file(procedures::Host& host, const HostFile& file, int64_t* size) {
  procedures::FileFacts facts;
  if (fw::FsStatus found = host.path_facts(file.path, &facts); !found.ok())
    return procedures::Status::failure(file.path + " cannot be divided: " + found.text());
  if (!facts.regular) return procedures::Status::failure(file.path + " is not a file");
  if (fw::FsStatus opened = host.readable(file.path); !opened.ok())
    return procedures::Status::failure(file.path + " cannot be read: " + opened.text());
  *size = facts.size;
  if (*size > procedures::kLargestDivided)
    return procedures::Status::failure(procedures::too_large_to_divide(file.name, *size));
  // Before any work folder is made: the drive type's diskettes, or a
  // larger medium mounted in drive A:, must take every section.
  if (procedures::Status fits =
          procedures::sections_fit(host, procedures::drive_type(file.drive_type), *size, procedures::kJobWording);
      !fits.ok())
    return fits;
  // The job record keeps the name on a line of its own.
  if (has_control_bytes(file.name))
    return procedures::Status::failure(
        "the name " + fw::visible_text(file.name) +
        " holds control characters, which a checksum record cannot keep; rename the file first");
  int count = static_cast<int>(procedures::planned_sections(*size).size());
  if (file.only_section > count)
    return procedures::Status::failure(file.name + " has " + count_of(count, "section", "sections") + ", no section " +
                                       std::to_string(file.only_section) + "; nothing was written");
  return {};
}

}  // namespace

int divide_host_file(JobSession& session, const HostFile& file) {
  int64_t size = 0;
  if (procedures::Status fits = check_file(session.host(), file, &size); !fits.ok()) {
    session.complain(fits.why());
    return procedures::kRefused;
  }
  const std::string path = absolute(session.host(), file.path);
  // The sections, and a padded copy beside them, take up to twice the file;
  // each recovery block as much as the longest section.
  const std::vector<int64_t> sections = procedures::planned_sections(size);
  const int64_t room = 2 * (size + procedures::kRecordBytes) + (1 << 20) +
                       file.recovery * *std::max_element(sections.begin(), sections.end());
  std::unique_ptr<WorkFolder> folder;
  if (procedures::Status made =
          WorkFolder::make(session.host(), {session.host().temporary_folder(), folder_of(path)}, room, &folder);
      !made.ok()) {
    session.complain(made.why() + "; nothing was divided");
    return procedures::kRefused;
  }
  if (procedures::Status entered = session.enter(std::move(folder)); !entered.ok()) {
    session.complain(entered.why());
    return procedures::kStopped;
  }
  if (fw::FsStatus linked = session.host().make_link(path, session.folder().file(kStandIn)); !linked.ok()) {
    session.complain("cannot link " + path + " into " + session.folder().path() + ": " + linked.text());
    return procedures::kStopped;
  }
  procedures::FileToDivide divided;
  divided.dos_path = kStandIn;
  divided.file_name = file.name;
  divided.drive_type = file.drive_type;
  divided.only_section = file.only_section;
  divided.recovery = file.recovery;
  divided.only_recovery = file.only_recovery;
  divided.private_work = true;
  session.note(std::string("divide ") + kStandIn + " (" + path + ") as " + file.name + ", drive type " +
               std::to_string(file.drive_type) +
               (file.recovery > 0 ? ", " + count_of(file.recovery, "recovery diskette", "recovery diskettes") : ""));
  session.name_file(kStandIn, file.name);
  int status = procedures::divide_file(session.host(), session.op(), session.job(), divided);
  if (status != procedures::kDone) {
    if (status == procedures::kStopped)
      session.say(
          "Run the same command again to go on: a diskette that already holds its section is checked and kept.");
    return status;
  }
  const int count = static_cast<int>(sections.size());
  if (file.only_recovery != 0)
    session.say("Next: take recovery diskette " + std::to_string(file.only_recovery) +
                " to the other machine, with the others, and run: combine-job --rebuild");
  else if (file.only_section != 0)
    session.say("Next: take diskette " + std::to_string(file.only_section) +
                " to the other machine, with the others, and run: combine-job --rebuild");
  else
    session.say("Next: take the " + (count == 1 ? std::string("diskette") : count_of(count, "diskette", "diskettes")) +
                recovery_too(file.recovery) + " to the other machine and run: combine-job --rebuild");
  return procedures::kDone;
}

int run_divide_command(const DivideOptions& options) {
  JobSession session("divide-job", options.verbose);
  HostFile file;
  file.path = options.file;
  file.name = name_of(options.file);
  file.drive_type = options.drive_type;
  file.only_section = options.only_section;
  file.recovery = options.recovery;
  file.only_recovery = options.only_recovery;
  return session.end(divide_host_file(session, file));
}

}  // namespace jobs
