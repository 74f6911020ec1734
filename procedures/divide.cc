// SYSDV2, SYSDV3 and SYSDV5: divide a file with section-split and put each
// section on a diskette of its own in drive A:, every one read back before
// it counts as written.
#include <string>
#include <vector>

#include "procedures/arguments.h"
#include "procedures/checksum.h"
#include "procedures/diskette.h"
#include "procedures/files.h"
#include "procedures/job_record.h"
#include "procedures/procedures.h"
#include "procedures/program_start.h"

namespace procedures {

namespace {

// The copy of a file that is not a whole number of records, padded with
// zero bytes to the next one, so that section-split divides all of it.
constexpr char kPaddedCopy[] = "SPLITPAD.DAT";

std::string sections_named(int first, int last) {
  if (first == last) return section_file(first);
  return section_file(first) + (last == first + 1 ? " and " : " to ") + section_file(last);
}

class Divide {
 public:
  Divide(Host& host, Operator& op, const char* procedure, const FileToDivide& file)
      : host_(host), op_(op), procedure_(procedure), file_(file), type_(drive_type(file.drive_type)), files_(host) {}
  ~Divide() {
    if (input_ == kPaddedCopy) files_.remove(kPaddedCopy);
  }

  int run();

 private:
  enum class Outcome { kWritten, kStopped };

  int refuse(const std::string& why) { return end_saying(op_, procedure_, why, kRefused); }
  int stop(const std::string& why) { return end_saying(op_, procedure_, why, kStopped); }
  Status check_file_to_divide(int64_t* size);
  Status split();
  Status read_sections();
  Outcome put_on_diskette(int n);
  // Succeeds when FILSECn.DAT and its companions are on the diskette and read back.
  Status write_and_verify(int n);
  // Asks whether an existing section file is overwritten; false at the end
  // of the input.
  bool ask_overwrite(const std::string& dos_path, int64_t size, bool* overwrite);
  Progress progress(const std::string& what, int64_t total) {
    return [this, what, total](int64_t done) { op_.output.progress(what, done, total); };
  }

  Host& host_;
  Operator& op_;
  const char* procedure_;
  FileToDivide file_;
  const DriveType& type_;
  Files files_;
  JobRecord job_;
  std::string input_;  // what section-split divides: the file or its padded copy
};

Status Divide::check_file_to_divide(int64_t* size) {
  std::string host;
  if (Status mapped = files_.host_path(file_.dos_path, &host); !mapped.ok()) return mapped;
  if (!files_.size_of(file_.dos_path, size)) return Status::failure(file_.dos_path + " is not there (no such file)");
  // section-split empties its section files before it reads a record; the
  // file to divide must not be one of them, nor the padded copy.
  for (int n = 0; n <= kMostSections; ++n) {
    std::string work = n == 0 ? kPaddedCopy : section_file(n);
    if (files_.same_file(file_.dos_path, work))
      return Status::failure(file_.dos_path + " is the work file " + work + " of the current directory; move it elsewhere first");
  }
  if (*size > kLargestDivided)
    return Status::failure(file_.file_name + " is " + std::to_string(*size) + " bytes: " + std::to_string(*size - kLargestDivided) +
           (*size - kLargestDivided == 1 ? " byte" : " bytes") + " more than six sections hold (" + std::to_string(kLargestDivided) + " bytes); nothing was divided");
  return {};
}

Status Divide::split() {
  std::vector<std::string> arguments{"INFILE1=" + input_};
  // section-split reads the request that the front end left, but uses
  // nothing of it: without one, an empty file serves.
  int64_t ignored;
  if (!files_.size_of(kRequestFile, &ignored)) arguments.push_back("DVPARM=NUL");
  int status = 0;
  if (fw::FsStatus started = host_.run_batch_program("section-split", arguments, {}, &status); !started.ok())
    return Status::host_failure("section-split could not be started", started);
  if (status != 0)
    return Status::failure("section-split ended with exit status " + std::to_string(status) + "; nothing was written to diskettes");
  return {};
}

Status Divide::read_sections() {
  int64_t padded = (job_.size + kRecordBytes - 1) / kRecordBytes * kRecordBytes;
  int64_t total = 0;
  Sha256 rebuilt;
  std::vector<SectionEntry> sections;
  for (int n = 1; n <= kMostSections; ++n) {
    SectionEntry entry;
    std::string name = section_file(n);
    if (!files_.size_of(name, &entry.size)) return Status::failure("section-split left no " + name);
    // Its bytes up to the file's true size belong to the file rebuilt.
    if (Status read = files_.checksum_adding(name, job_.size - total, &rebuilt, &entry.checksum, &entry.size);
        !read.ok())
      return read;
    total += entry.size;
    if (entry.size > 0 || n == 1) sections.push_back(entry);
  }
  // The sections must give back the file, before anything goes to a diskette.
  if (total != padded || rebuilt.hex() != job_.checksum)
    return Status::failure("the sections of section-split do not give back " + file_.file_name +
                           "; nothing was written to diskettes");
  job_.sections = sections;
  return {};
}

bool Divide::ask_overwrite(const std::string& dos_path, int64_t size, bool* overwrite) {
  for (;;) {
    op_.output.ask(dos_path + " is already on this diskette (" + std::to_string(size) +
                   " bytes). Overwrite it? Type Y or N and press Enter");
    std::string answer;
    if (!read_answer(op_, &answer)) return false;
    if (answer == "Y" || answer == "y") {
      *overwrite = true;
      return true;
    }
    if (answer == "N" || answer == "n") {
      *overwrite = false;
      return true;
    }
  }
}

Status Divide::write_and_verify(int n) {
  const SectionEntry& section = job_.sections[n - 1];
  const std::string name = section_file(n);
  const std::string on_a = "A:\\" + name;
  const std::string sum_on_a = "A:\\" + section_file(n, "SUM");
  const std::string job_on_a = "A:\\" + section_file(n, "JOB");
  JobRecord record = job_;
  record.this_section = n;
  const std::string job_text = format_job_record(record);
  const std::string sum_text = checksum_line(section.checksum, name);

  SpaceNeeded space;
  space.new_bytes[0] = section.size;
  space.new_bytes[1] = static_cast<int64_t>(sum_text.size());
  space.new_bytes[2] = static_cast<int64_t>(job_text.size());
  files_.size_of(on_a, &space.old_bytes[0]);
  files_.size_of(sum_on_a, &space.old_bytes[1]);
  files_.size_of(job_on_a, &space.old_bytes[2]);
  if (Status room = check_drive_for_writing(host_, space); !room.ok()) return room;

  // The companions go first: a section file broken off by a failure is then
  // always beside a checksum that tells it.
  std::string job_copy, sum_copy;
  Status done = files_.write_text(job_on_a, job_text);
  if (done.ok()) done = files_.write_text(sum_on_a, sum_text);
  if (done.ok()) done = files_.copy(name, on_a, section.size, progress("Writing " + name + " to A:", section.size));
  if (done.ok()) done = files_.verify(name, on_a, progress("Reading back " + name + " from A:", section.size));
  if (done.ok()) done = files_.read_text(job_on_a, &job_copy);
  if (done.ok()) done = files_.read_text(sum_on_a, &sum_copy);
  if (done.ok() && (job_copy != job_text || sum_copy != sum_text))
    return Status::failure("the companions of " + name + " read back differ");
  return done;
}

Divide::Outcome Divide::put_on_diskette(int n) {
  const int count = static_cast<int>(job_.sections.size());
  const std::string name = section_file(n);
  const std::string prompt =
      "Insert diskette " + std::to_string(n) + " of " + std::to_string(count) + " in drive A: and press Enter";
  for (bool again = false;; again = true) {
    if (!wait_for_enter(op_, prompt, again)) return Outcome::kStopped;

    std::string on_a = "A:\\" + name;
    int64_t existing = 0;
    if (files_.size_of(on_a, &existing)) {
      bool overwrite = false;
      if (!ask_overwrite(on_a, existing, &overwrite)) return Outcome::kStopped;
      if (!overwrite) {
        op_.output.say("Then insert another diskette.");
        continue;
      }
    }
    if (std::string note = capacity_note(host_, type_); !note.empty()) op_.output.say(note);
    if (Status written = write_and_verify(n); !written.ok()) {
      op_.output.complain(name + " was not written: " + written.why());
      continue;
    }
    op_.output.say(name + " written to A: and verified, " + std::to_string(job_.sections[n - 1].size) + " bytes");
    return Outcome::kWritten;
  }
}

int Divide::run() {
  const std::string drive_a = drive_a_folder(host_);
  if (drive_a.empty())
    return refuse("drive A: is not mapped: set DOS_DRIVE_A to the folder of the diskette drive");
  // The sections are made in the current directory and then copied to A:
  // under the same names: were A: this folder, each copy would empty the
  // section it copies.
  if (files_.same_file(kDriveA, "."))
    return refuse("drive A: is the folder where the file is divided (DOS_DRIVE_A=" + drive_a +
                  "); map it to the diskette's folder, or divide from another folder; nothing was divided");
  int64_t size = 0;
  if (Status fits = check_file_to_divide(&size); !fits.ok()) return refuse(fits.why());
  job_.file_name = file_.file_name;
  job_.size = size;
  if (Status read = files_.checksum(file_.dos_path, &job_.checksum, &job_.size, progress("Reading " + file_.file_name, size));
      !read.ok())
    return stop(read.why());

  input_ = file_.dos_path;
  if (size % kRecordBytes != 0) {
    int64_t padded = (size / kRecordBytes + 1) * kRecordBytes;
    if (Status copied = files_.copy(file_.dos_path, kPaddedCopy, padded); !copied.ok()) {
      files_.remove(kPaddedCopy);
      return stop(copied.why());
    }
    input_ = kPaddedCopy;
    op_.output.say(file_.file_name + " is not a whole number of 512-byte records: dividing a copy padded with " +
                   std::to_string(padded - size) + " zero bytes (" + kPaddedCopy + ")");
  }
  Status divided = split();
  if (divided.ok()) divided = read_sections();
  if (!divided.ok()) return stop(divided.why());

  const int count = static_cast<int>(job_.sections.size());
  op_.output.say(file_.file_name + ": " + std::to_string(size) + " bytes in " + std::to_string(count) +
                 (count == 1 ? " section" : " sections") + ", for drive type " + std::to_string(type_.number) + " (" +
                 type_.wording + ")");
  for (int n = 1; n <= count; ++n) {
    if (put_on_diskette(n) == Outcome::kStopped) {
      std::string done = n == 1   ? "no section is on a diskette"
                         : n == 2 ? sections_named(1, 1) + " is on its diskette"
                                  : sections_named(1, n - 1) + " are on their diskettes";
      std::string left = sections_named(n, count) + (n == count ? " is" : " are");
      return stop("stopped: " + done + "; " + left + " not written (the sections stay in the current directory)");
    }
  }
  op_.output.say(file_.file_name + " divided onto " + std::to_string(count) + (count == 1 ? " diskette" : " diskettes"));
  return kDone;
}

int divide_with(Host& host, Operator& op, const char* procedure, const std::string& problem, const FileToDivide& file,
                std::string_view argument) {
  if (!problem.empty()) return refuse_argument(op, procedure, argument, problem);
  // The file is the one section-split opens, whose command line is in
  // capitals; the operator's spelling stays for the messages.
  FileToDivide used = file;
  used.dos_path = in_capitals(file.dos_path);
  return Divide(host, op, procedure, used).run();
}

}  // namespace

int sysdv3(Host& host, Operator& op, std::string_view argument) {
  FileToDivide file;
  std::string problem = parse_name_argument(argument, 1, &file);
  return divide_with(host, op, "SYSDV3", problem, file, argument);
}

int sysdv5(Host& host, Operator& op, std::string_view argument) {
  FileToDivide file;
  std::string problem = parse_name_argument(argument, 4, &file);
  return divide_with(host, op, "SYSDV5", problem, file, argument);
}

int sysdv2(Host& host, Operator& op, std::string_view argument) {
  FileToDivide file;
  std::string problem = parse_path_argument(argument, &file);
  return divide_with(host, op, "SYSDV2", problem, file, argument);
}

}  // namespace procedures
