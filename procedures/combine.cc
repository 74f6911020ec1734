// SYSCB2: join one section onto the file being rebuilt with section-join,
// but only a section that is whole (its checksum), in its place (the job
// record and what the to-file holds), and after the last one compare the
// rebuilt file with the divided one.
#include <string>
#include <vector>

#include "layouts/join_range.h"
#include "framework/files/record_reader.h"
#include "procedures/arguments.h"
#include "procedures/checksum.h"
#include "procedures/diskette.h"
#include "procedures/files.h"
#include "procedures/job_record.h"
#include "procedures/procedures.h"
#include "procedures/program_start.h"

namespace procedures {

namespace {

constexpr char kProcedure[] = "SYSCB2";

using join_range::Bounds;

// The bounds of the combine parameters, or why they cannot be read.
Status read_bounds(Files& files, Bounds* bounds) {
  std::string text;
  if (Status read = files.read_text(kRequestFile, &text); !read.ok())
    return Status::failure(std::string(kRequestFile) + " (the request of combine-prompt) cannot be read: " + read.why());
  if (!join_range::read_bounds(text, bounds))
    return Status::failure(std::string(kRequestFile) + " does not hold combine parameters (bounds in positions 12-29)");
  return {};
}

// The file name with another extension: FILSEC1.DAT -> FILSEC1.SUM.
std::string companion(const std::string& dos_path, const char* extension) {
  size_t slash = dos_path.rfind('\\');
  size_t point = dos_path.find('.', slash == std::string::npos ? 0 : slash + 1);
  return dos_path.substr(0, point) + "." + extension;
}

class Join {
 public:
  // The files are the ones section-join opens, whose command line is in
  // capitals.
  Join(Host& host, Operator& op, const FilesToJoin& names)
      : host_(host), op_(op), names_{in_capitals(names.from), in_capitals(names.to)}, files_(host) {}
  int run();

 private:
  int refuse(const std::string& why) { return end_saying(op_, kProcedure, why, kRefused); }
  int stop(const std::string& why) { return end_saying(op_, kProcedure, why, kStopped); }
  // Waits until the diskette holding the from-file is in drive A:; false
  // when the operator stops or the input ends.
  bool wait_for_diskette();
  Status check_section();
  Status check_order();
  // How many of the job's first sections the to-file holds exactly; -1 when
  // it is not such a run of sections.
  int sections_held(int64_t size);
  int64_t records_in_range(int64_t section_size) const;
  bool ends_in_mark_that_goes(int64_t records);
  void undo_join();

  Host& host_;
  Operator& op_;
  FilesToJoin names_;
  Files files_;
  std::string from_;  // where the section is read: A:\FILSEC1.DAT, or FILSEC1.DAT here
  Bounds bounds_;
  int64_t section_size_ = 0;
  bool has_job_ = false;
  JobRecord job_;
  int64_t to_size_before_ = -1;  // -1: the to-file was not there
  bool mark_overwritten_ = false;  // its final 1A byte gives way to the first record
};

bool Join::wait_for_diskette() {
  const std::string prompt = "Insert the diskette holding " + shown_name(names_.from) + " in drive A: and press Enter";
  for (bool again = false;; again = true) {
    if (!wait_for_enter(op_, prompt, again)) return false;
    if (files_.size_of(from_, &section_size_)) return true;
    op_.output.complain(from_ + " is not on the diskette in drive A:");
  }
}

Status Join::check_section() {
  const std::string sum_path = companion(from_, "SUM");
  const std::string job_path = companion(from_, "JOB");
  int64_t ignored;
  if (files_.size_of(sum_path, &ignored)) {
    std::string text, expected, listed_name, actual;
    if (Status read = files_.read_text(sum_path, &text); !read.ok()) return read;
    if (!parse_checksum_line(text, &expected, &listed_name)) return Status::failure(sum_path + " is not a checksum file");
    if (Status read = files_.checksum(from_, &actual, &section_size_, [this](int64_t done) {
          op_.output.progress("Checking " + shown_name(names_.from), done, section_size_);
        });
        !read.ok())
      return read;
    if (actual != expected)
      return Status::failure(from_ + " is damaged: its checksum differs from the one in " + sum_path + "; " +
                             shown_name(names_.to) + " is untouched");
  } else {
    op_.output.say("note: no " + sum_path + " beside " + from_ + ": the section's checksum is not checked");
  }
  if (files_.size_of(job_path, &ignored)) {
    std::string text;
    if (Status read = files_.read_text(job_path, &text); !read.ok()) return read;
    if (!parse_job_record(text, &job_)) return Status::failure(job_path + " is not a job record");
    if (job_.sections[job_.this_section - 1].size != section_size_)
      return Status::failure(from_ + " is " + std::to_string(section_size_) + " bytes, its job record says " +
                             std::to_string(job_.sections[job_.this_section - 1].size));
    has_job_ = true;
  }
  return {};
}

int Join::sections_held(int64_t size) {
  int64_t offset = 0;
  int held = 0;
  for (const SectionEntry& section : job_.sections) {
    if (offset == size) return held;
    if (offset + section.size > size) return -1;
    std::string hex;
    if (!files_.checksum_range(names_.to, offset, section.size, &hex).ok() || hex != section.checksum) return -1;
    offset += section.size;
    ++held;
  }
  return offset == size ? held : -1;
}

Status Join::check_order() {
  const int n = job_.this_section;
  const int count = static_cast<int>(job_.sections.size());
  const std::string to = shown_name(names_.to);
  int64_t size = 0;
  files_.size_of(names_.to, &size);
  const std::string which = shown_name(names_.from) + " is section " + std::to_string(n) + " of " +
                            std::to_string(count) + " of " + job_.file_name + ", but ";
  int held = sections_held(size);
  if (held == n - 1) return {};
  std::string hex;
  if (size == job_.size && files_.checksum(names_.to, &hex, &size).ok() && hex == job_.checksum)
    return Status::failure(which + to + " already holds the whole rebuilt file; nothing comes next. Nothing was joined.");
  if (held < 0)
    return Status::failure(which + to + " holds " + std::to_string(size) +
                           " bytes that are not the first sections of this job (" + job_.file_name + ", " +
                           std::to_string(job_.size) + " bytes). Nothing was joined.");
  std::string holds = held == 0 ? "nothing of this job yet"
                                : (held == 1 ? "section 1" : "sections 1 to " + std::to_string(held)) +
                                      " of this job (" + std::to_string(size) + " bytes)";
  std::string next = held == count ? "nothing comes next"
                                   : "section " + std::to_string(held + 1) + " (" + section_file(held + 1) +
                                         ") comes next";
  return Status::failure(which + to + " holds " + holds + ", so " + next + ". Nothing was joined.");
}

int64_t Join::records_in_range(int64_t section_size) const {
  return join_range::records_copied(bounds_, section_size);
}

bool Join::ends_in_mark_that_goes(int64_t records) {
  char last = 0;
  return to_size_before_ > 0 && files_.last_byte(names_.to, &last) &&
         join_range::overwrites_last_byte(to_size_before_, last, records);
}

void Join::undo_join() {
  if (to_size_before_ < 0) {
    files_.remove(names_.to);
  } else if (mark_overwritten_) {
    if (files_.truncate(names_.to, to_size_before_ - 1).ok())
      (void)files_.append(names_.to, std::string(1, fw::kDosEndOfFile));
  } else {
    (void)files_.truncate(names_.to, to_size_before_);
  }
}

int Join::run() {
  if (Status read = read_bounds(files_, &bounds_); !read.ok()) return refuse(read.why());
  const bool from_drive_a = !drive_a_folder(host_).empty();
  from_ = from_drive_a ? "A:\\" + names_.from : names_.from;
  if (from_drive_a) {
    if (!wait_for_diskette()) return stop("stopped: nothing was joined");
  } else if (!files_.size_of(from_, &section_size_)) {
    return refuse(from_ + " is not there (DOS_DRIVE_A is not set, so the section is taken from the current directory)");
  }
  std::string from_host, to_host;
  Status mapped = files_.host_path(from_, &from_host);
  if (mapped.ok()) mapped = files_.host_path(names_.to, &to_host);
  if (!mapped.ok()) return refuse(mapped.why());
  if (files_.same_file(from_, names_.to)) return refuse(from_ + " cannot be joined onto itself");
  // A check given up at Ctrl-C tells nothing about the section.
  auto refuse_unless_interrupted = [this](const Status& check) {
    return host_.interrupted() ? stop("interrupted: nothing was joined") : refuse(check.why());
  };
  if (Status check = check_section(); !check.ok()) return refuse_unless_interrupted(check);

  const bool whole = bounds_.lower <= kRecordBytes && bounds_.upper >= section_size_;
  const bool checked = has_job_ && whole;
  if (checked) {
    if (Status check = check_order(); !check.ok()) return refuse_unless_interrupted(check);
  } else if (has_job_) {
    op_.output.say("The range " + std::to_string(bounds_.lower) + " to " + std::to_string(bounds_.upper) +
                   " covers only part of " + shown_name(names_.from) + ": no order check and no final comparison.");
  }

  if (int64_t size = 0; files_.size_of(names_.to, &size)) to_size_before_ = size;
  const int64_t adding = records_in_range(section_size_) * kRecordBytes;
  mark_overwritten_ = ends_in_mark_that_goes(adding / kRecordBytes);
  const int64_t before = std::max<int64_t>(to_size_before_, 0) - (mark_overwritten_ ? 1 : 0);
  const std::string what = "Joining " + shown_name(names_.from) + " onto " + shown_name(names_.to);
  // Progress is drawn on a timer only where someone sees it.
  Tick tick;
  if (op_.output.terminal())
    tick = [&] {
      if (int64_t now = 0; files_.size_of(names_.to, &now)) op_.output.progress(what, now - before, adding);
    };
  int status = 0;
  fw::FsStatus started =
      host_.run_batch_program("section-join", {"INFILE1=" + from_, "INFILE2=" + names_.to}, tick, &status);
  op_.output.end_progress();
  int64_t after = 0;
  files_.size_of(names_.to, &after);
  if (!started.ok() || status != 0 || after - before != adding) {
    undo_join();
    std::string why = !started.ok() ? "section-join could not be started: " + describe(started)
                      : status != 0 ? "section-join ended with exit status " + std::to_string(status)
                                    : "section-join added " + std::to_string(after - before) + " bytes, not " +
                                          std::to_string(adding);
    return stop(why + "; " + shown_name(names_.to) + " is as it was before");
  }

  const int n = has_job_ ? job_.this_section : 0;
  const int count = has_job_ ? static_cast<int>(job_.sections.size()) : 0;
  std::string line = shown_name(names_.from) + " joined onto " + shown_name(names_.to) + ", " + std::to_string(adding) + " bytes";
  if (has_job_) line += " (section " + std::to_string(n) + " of " + std::to_string(count) + ")";
  op_.output.say(line);
  if (!checked || n != count) return kDone;

  // The last section: its padding goes, and the result must be the file.
  if (after > job_.size)
    if (Status cut = files_.truncate(names_.to, job_.size); !cut.ok()) return stop(cut.why());
  std::string hex;
  int64_t size = 0;
  if (Status read = files_.checksum(names_.to, &hex, &size); !read.ok()) return stop(read.why());
  const std::string rebuilt = shown_name(names_.to) + " rebuilt: " + std::to_string(size) + " bytes";
  if (size == job_.size && hex == job_.checksum) {
    op_.output.say(rebuilt + ", checksum matches");
    return kDone;
  }
  std::string differs = size != job_.size ? ", not the " + std::to_string(job_.size) + " bytes of " + job_.file_name : "";
  op_.output.complain(rebuilt + differs + (hex == job_.checksum ? "" : ", checksum differs from " + job_.file_name + "'s"));
  return kRefused;
}

}  // namespace

int syscb2(Host& host, Operator& op, std::string_view argument) {
  FilesToJoin names;
  if (std::string problem = parse_combine_argument(argument, &names); !problem.empty())
    return refuse_argument(op, kProcedure, argument, problem);
  return Join(host, op, names).run();
}

}  // namespace procedures
