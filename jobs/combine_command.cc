#include "jobs/combine_command.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/console/visible_text.h"
#include "jobs/job_session.h"
#include "jobs/recovery_check.h"
#include "jobs/recovery_rebuild.h"
#include "jobs/work_folder.h"
#include "layouts/parameter_record.h"
#include "procedures/arguments.h"
#include "procedures/checked_copy.h"
#include "procedures/checked_to_file.h"
#include "procedures/checksum.h"
#include "procedures/diskette.h"
#include "procedures/diskette_contents.h"
#include "procedures/files.h"
#include "procedures/host_without_drive_a.h"
#include "procedures/job_record.h"
#include "procedures/procedures.h"
#include "procedures/recovery_check.h"
#include "procedures/section_check.h"

namespace jobs {

namespace {

using procedures::DisketteContent;
using procedures::JobRecord;
using procedures::section_file;
using procedures::Status;

// The DOS name that stands for the file being rebuilt in the private
// folder: a link to it, whatever its own name.
constexpr char kStandIn[] = "REBUILD.DAT";
constexpr char kStandInArgument[] = "REBUILD .DAT";
// What a join returns when the diskette of its section is lost.
constexpr int kLostDiskette = -1;

std::string count_of(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "nothing", "section 1 of 6", "sections 1 to 3 of 6"
std::string first_sections(int held, int count) {
  if (held == 0) return "nothing";
  return (held == 1 ? "section 1" : "sections 1 to " + std::to_string(held)) + " of " + std::to_string(count);
}

// The section with its place and the file it belongs to, as the prompts name it.
std::string diskette_named(const JobRecord& job, int n) {
  return "diskette " + std::to_string(n) + " of " + std::to_string(job.sections.size()) + " (" + section_file(n) +
         " of " + fw::visible_text(job.file_name) + ")";
}

// The command that writes diskette n of the job again, from the divided
// file, as the operator types it (the name quoted when a shell would split it).
std::string remake_command(const JobRecord& job, int n) {
  std::string name = fw::visible_text(job.file_name);
  if (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-+,:@%/") !=
      std::string::npos) {
    for (size_t at = 0; (at = name.find('\'', at)) != std::string::npos; at += 4) name.replace(at, 1, "'\\''");
    name = "'" + name + "'";
  }
  return "divide-job --diskette=" + std::to_string(n) + " " + name;
}

// "remake it on the machine that holds BIG.DAT with: divide-job --diskette=2 BIG.DAT"
std::string how_to_remake(const JobRecord& job, const std::vector<int>& diskettes) {
  std::string commands;
  for (size_t i = 0; i < diskettes.size(); ++i)
    commands += (i == 0 ? "" : i + 1 == diskettes.size() ? " and " : ", ") + remake_command(job, diskettes[i]);
  return std::string(diskettes.size() == 1 ? "remake it" : "remake them") + " on the machine that holds " +
         fw::visible_text(job.file_name) + " with: " + commands;
}

// What a procedure said, captured: the job says it in its own words.
struct Said {
  int status = 0;
  std::vector<std::string> lines;  // standard output, then standard error
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Runs a procedure with `answers` as the operator's input and its output
// kept, its prompts (already answered by the job, which asks in its own
// words) left out, so that they never show, not even with its failure. Its
// lines are kept in memory: nothing is opened that could fail, and the
// input ends after the answers, so an unexpected prompt reads no further.
Said run_keeping_lines(procedures::DriveHost& host, const std::string& answers, const procedures::Wording& wording,
                       const std::function<int(procedures::DriveHost&, procedures::Operator&)>& procedure) {
  Said said;
  std::string out, err;
  procedures::OperatorInput input(-1, answers);
  procedures::OperatorOutput output(&out, &err);
  output.hide_prompts();
  output.speak_as(wording);
  procedures::Operator op{input, output};
  said.status = procedure(host, op);
  said.lines = lines_of(out);
  for (std::string& line : lines_of(err)) said.lines.push_back(std::move(line));
  return said;
}

class DisketteRound {
 public:
  explicit DisketteRound(JobSession& session) : session_(session) {}

  // Asks for a first diskette until one holds a section of a job.
  bool first_diskette() {
    for (bool again = false;; again = true) {
      if (!procedures::wait_for_enter(session_.op(), "Insert diskette 1 in drive A: and press Enter", again))
        return false;
      DisketteContent content = procedures::diskette_content(session_.host(), 1);
      if (content.has_section) {
        job_ = content.record;
        in_drive_ = content.record.this_section;
        return true;
      }
      session_.op().output.complain("this diskette holds no section");
    }
  }

  // kLost: the operator has it no more (L, for a job with recovery diskettes).
  enum class Found { kThisOne, kWithoutJobRecord, kStopped, kLost };

  // Asks for diskette n of the job until it is in drive A:; kStopped when
  // the operator stops. The diskette already in the drive is taken when it
  // is n. With `unrecorded`, a diskette that holds FILSECn.DAT but no job
  // record of section n is taken too, as diskette n that lost its job record.
  Found diskette(int n, bool again = false, bool unrecorded = false) {
    for (;; again = true) {
      if (in_drive_ != n) {
        const std::string prompt = "Insert " + diskette_named(job_, n) + " in drive A: and press Enter";
        if (job_.recovery_count == 0 && !procedures::wait_for_enter(session_.op(), prompt, again))
          return Found::kStopped;
        if (job_.recovery_count > 0) {
          DisketteAnswer answer = ask_for_diskette(session_, prompt, again);
          if (answer != DisketteAnswer::kEnter) return answer == DisketteAnswer::kLost ? Found::kLost : Found::kStopped;
        }
      }
      in_drive_ = 0;
      DisketteContent content = procedures::diskette_content(session_.host(), n);
      if (content.has_section && procedures::same_job(content.record, job_) && content.record.this_section == n)
        return Found::kThisOne;
      procedures::FileFacts facts;
      bool record_of_n = content.has_section && content.record.this_section == n;
      if (unrecorded && !record_of_n && session_.host().facts("A:\\" + section_file(n), &facts).ok())
        return Found::kWithoutJobRecord;
      if (int r = procedures::recovery_diskette_in_drive(session_.host(), job_); r > 0)
        session_.op().output.complain("this is recovery diskette " + std::to_string(r) + " of " +
                                      fw::visible_text(job_.file_name) +
                                      ", not needed while no diskette is lost; insert diskette " + std::to_string(n));
      else
        session_.op().output.complain(procedures::what_diskette_holds(session_.host(), &job_));
    }
  }

  const JobRecord& job() const { return job_; }
  int in_drive() const { return in_drive_; }
  int count() const { return static_cast<int>(job_.sections.size()); }
  // Diskette n, just taken, is still in the drive: the next ask for it takes it.
  void still_in(int n) { in_drive_ = n; }

 private:
  JobSession& session_;
  JobRecord job_;
  int in_drive_ = 0;  // the section of the diskette in the drive, when it was just read
};

int stopped(JobSession& session, const std::string& what) {
  session.complain((session.host().interrupted() ? "interrupted: " : "stopped: ") + what);
  return procedures::kStopped;
}

int check(JobSession& session) {
  DisketteRound round(session);
  if (!round.first_diskette()) return stopped(session, "no diskette was checked");
  if (round.job().recovery_count > 0) return check_with_recovery(session, round.job(), round.in_drive());
  std::vector<int> damaged;
  for (int n = 1; n <= round.count(); ++n) {
    DisketteRound::Found found = round.diskette(n, false, true);
    if (found == DisketteRound::Found::kStopped)
      return stopped(session, "diskettes " + std::to_string(n) + " on were not checked");
    Status whole = found == DisketteRound::Found::kWithoutJobRecord
                       ? Status::failure("its checksum record " + section_file(n, "JOB") + " is missing")
                       : procedures::check_section_on_a(session.host(), round.job(), n, procedures::kJobWording);
    if (session.host().interrupted()) return stopped(session, "diskette " + std::to_string(n) + " was not checked");
    if (whole.ok()) {
      session.say(diskette_named(round.job(), n) + ": whole");
    } else {
      session.op().output.complain(diskette_named(round.job(), n) + ": " + whole.why());
      damaged.push_back(n);
    }
  }
  const std::string file = fw::visible_text(round.job().file_name);
  if (damaged.empty()) {
    session.say("all " + count_of(round.count(), "diskette", "diskettes") + " of " + file + " are whole");
    return procedures::kDone;
  }
  std::string which;
  for (size_t i = 0; i < damaged.size(); ++i)
    which += (i == 0 ? "" : i + 1 == damaged.size() ? " and " : ", ") + std::to_string(damaged[i]);
  session.op().output.complain((damaged.size() == 1 ? "diskette " : "diskettes ") + which + " of " +
                               std::to_string(round.count()) + " of " + file + (damaged.size() == 1 ? " is" : " are") +
                               " not whole; " + how_to_remake(round.job(), damaged));
  return procedures::kRefused;
}

// The rebuild proper, once the job is known and the to-file named.
class Rebuild {
 public:
  Rebuild(JobSession& session, DisketteRound& round, std::string to_path, std::string shown)
      : session_(session), round_(round), to_path_(std::move(to_path)), shown_(std::move(shown)) {}

  int run();

 private:
  // The steps of run(), in order; those of std::optional end the rebuild
  // with their exit status or let it go on (nothing).
  std::optional<int> prepare_to_file(bool* exists);
  std::optional<int> judge_to_file(bool exists, int* held);
  int join_the_rest(int held);
  // How many of the job's first sections the to-file holds exactly, -1
  // when it holds anything else; fails when the host cannot tell its size.
  Status sections_held(int* held);
  // The same, where bytes short of the next whole section may follow
  // (*beyond of them).
  Status sections_held(int* held, int64_t* beyond);
  // True when the to-file is the job's divided file, every byte.
  bool holds_divided_file();
  // The to-file holds `held` sections and then `beyond` bytes, fewer than
  // the next section: cut back to the sections once those bytes are found
  // to be the first of the next one, as its diskette holds it; refused,
  // untouched, when they are not.
  int cut_back_cut_off_join(int held, int64_t beyond);
  // Joins section n from its diskette, or with `from_here` FILSECn.DAT of
  // the current directory, which a rebuild from recovery diskettes put
  // there (`copy`, when given, as it was copied and checked); kLostDiskette
  // when diskette n is lost.
  int join(int n, bool from_here = false, const procedures::CheckedCopy* copy = nullptr);
  // Goes on from section n, whose diskette is lost, with the recovery diskettes.
  int recover_from(int n);
  // After the join of the last section, which ended with `status`: whether
  // the section was joined. The file is then cut to its size, no longer
  // whole sections.
  bool last_joined(int status);
  int final_check(const std::string& note = "");

  JobSession& session_;
  DisketteRound& round_;
  std::string to_path_;  // absolute
  std::string shown_;    // as the operator named it, or the job record does
  bool created_ = false;
  // What the joins of this rebuild read back of the to-file: each join
  // takes the sections before it from there, and so do this job's own
  // checks, while the to-file is unchanged.
  procedures::CheckedToFile checked_;
};

Status Rebuild::sections_held(int* held, int64_t* beyond) {
  procedures::DosFiles files(session_.host());
  int64_t size = 0;
  bool there = false;
  *held = -1;
  *beyond = 0;
  if (Status examined = files.find(kStandIn, &there, &size); !examined.ok() || !there) return examined;
  if (procedures::FileFacts facts;
      session_.host().facts(kStandIn, &facts).ok() && checked_.vouches_for(round_.job(), facts)) {
    int64_t after = 0;
    if (int whole = checked_.whole_sections(&after); whole < round_.count() || after == 0) {
      *held = whole;
      *beyond = after;
    }
    return {};
  }
  int64_t offset = 0;
  int whole = 0;
  for (const procedures::SectionEntry& section : round_.job().sections) {
    if (offset + section.size > size) {
      *held = whole;
      *beyond = size - offset;
      return {};
    }
    std::string hex;
    if (!files.checksum_range(kStandIn, offset, section.size, &hex).ok() || hex != section.checksum) return {};
    offset += section.size;
    ++whole;
  }
  if (offset == size) *held = whole;
  return {};
}

Status Rebuild::sections_held(int* held) {
  int64_t beyond = 0;
  Status examined = sections_held(held, &beyond);
  if (beyond != 0) *held = -1;
  return examined;
}

int Rebuild::final_check(const std::string& note) {
  procedures::DosFiles files(session_.host());
  const JobRecord& job = round_.job();
  int64_t size = 0;
  std::string hex;
  // The last join read the rebuilt file whole and found it the divided
  // file: while the file is as it was then, that stands and is not read
  // again.
  if (procedures::FileFacts facts;
      session_.host().facts(kStandIn, &facts).ok() && checked_.holds_divided_file(job, facts)) {
    size = facts.size;
    hex = job.checksum;
  } else {
    bool there = false;
    if (Status examined = files.find(kStandIn, &there, &size); !examined.ok()) return stopped(session_, examined.why());
    if (there && size > job.size)
      if (Status cut = files.truncate(kStandIn, job.size); !cut.ok()) return stopped(session_, cut.why());
    if (Status read = files.checksum(kStandIn, &hex, &size); !read.ok()) return stopped(session_, read.why());
  }
  std::string line = shown_ + " rebuilt: " + std::to_string(size) + " bytes";
  if (size == job.size && hex == job.checksum) {
    session_.say(line + ", checksum matches" + note);
    return procedures::kDone;
  }
  if (size != job.size) line += ", not the " + std::to_string(job.size) + " bytes of " + job.file_name;
  if (hex != job.checksum) line += ", checksum differs from " + fw::visible_text(job.file_name) + "'s";
  session_.op().output.complain(line);
  return procedures::kRefused;
}

int Rebuild::join(int n, bool from_here, const procedures::CheckedCopy* copy) {
  const procedures::FilesToJoin files{section_file(n), kStandIn};
  // As a command file would call it, for --verbose.
  const std::string argument = "INFILE1=" + section_file(n) + ",INFILE2=" + kStandInArgument;
  procedures::HostWithoutDriveA here(session_.host());
  for (bool again = false;; again = true) {
    const DisketteRound::Found found = from_here ? DisketteRound::Found::kThisOne : round_.diskette(n, again);
    if (found == DisketteRound::Found::kLost) return kLostDiskette;
    if (found == DisketteRound::Found::kStopped)
      return stopped(session_, shown_ + " holds " + first_sections(n - 1, round_.count()) +
                                   "; run the same command again to go on");
    session_.note("SYSCB2 " + argument + (from_here ? " (the section here)" : ""));
    // The join names the stand-in as the operator's file.
    procedures::Wording wording = procedures::kJobWording;
    wording.name_file(kStandIn, shown_);
    Said said = run_keeping_lines(from_here ? static_cast<procedures::DriveHost&>(here) : session_.host(), "\n",
                                  wording, [&](procedures::DriveHost& host, procedures::Operator& op) {
                                    // The reasons said as the job's, with its name only
                                    // where --verbose shows the joins at work.
                                    return procedures::join_files(host, op, files, &checked_,
                                                                  session_.verbose() ? session_.job() : nullptr, copy);
                                  });
    for (const std::string& line : said.lines)
      if (session_.verbose() || said.status != procedures::kDone) session_.op().output.complain(line);
    if (session_.host().interrupted()) return stopped(session_, "diskette " + std::to_string(n) + " was not joined");
    int held = -1;
    if (Status examined = sections_held(&held); !examined.ok()) return stopped(session_, examined.why());
    if (held == n || (n == round_.count() && last_joined(said.status))) {
      if (n < round_.count())
        session_.say(section_file(n) + " joined onto " + shown_ + " (section " + std::to_string(n) + " of " +
                     std::to_string(round_.count()) + ")");
      return procedures::kDone;
    }
    if (held != n - 1) return stopped(session_, shown_ + " no longer holds " + first_sections(n - 1, round_.count()));
    if (from_here) return stopped(session_, section_file(n) + " was not joined");
    // A job with recovery diskettes takes the diskette of a section that
    // would not join as lost, once the join has said why.
    if (round_.job().recovery_count > 0) {
      session_.op().output.complain(section_file(n) + " was not joined: diskette " + std::to_string(n) +
                                    " is taken as lost");
      return kLostDiskette;
    }
    session_.op().output.complain(section_file(n) + " was not joined; insert another copy of diskette " +
                                  std::to_string(n) + ", or stop with S and " + how_to_remake(round_.job(), {n}));
  }
}

int Rebuild::recover_from(int n) {
  RebuildSteps steps;
  steps.to_file = kStandIn;
  steps.join_here = [this](int m, const procedures::CheckedCopy* copy) { return join(m, true, copy); };
  std::string note;
  if (int status = rebuild_with_recovery(session_, round_.job(), n, steps, &note); status != procedures::kDone)
    return status;
  return final_check(note);
}

bool Rebuild::last_joined(int status) {
  if (status == procedures::kDone) return true;
  // The last section went on, then what the join found of the file failed
  // it: the final check says what differs.
  int64_t before = 0;
  for (int i = 0; i + 1 < round_.count(); ++i) before += round_.job().sections[static_cast<size_t>(i)].size;
  procedures::DosFiles files(session_.host());
  int64_t size = 0;
  bool there = false;
  return files.find(kStandIn, &there, &size).ok() && there && size != before;
}

bool Rebuild::holds_divided_file() {
  procedures::DosFiles files(session_.host());
  const JobRecord& job = round_.job();
  int64_t size = 0;
  bool there = false;
  std::string hex;
  return files.find(kStandIn, &there, &size).ok() && there && size == job.size &&
         files.checksum(kStandIn, &hex, &size).ok() && size == job.size && hex == job.checksum;
}

int Rebuild::cut_back_cut_off_join(int held, int64_t beyond) {
  procedures::DosFiles files(session_.host());
  const JobRecord& job = round_.job();
  const int n = held + 1;
  const procedures::SectionEntry& section = job.sections[static_cast<size_t>(n - 1)];
  int64_t whole = 0;
  for (int i = 0; i < held; ++i) whole += job.sections[static_cast<size_t>(i)].size;
  const std::string on_a = "A:\\" + section_file(n);
  for (bool again = false;; again = true) {
    // Lost or not, its start must be seen before anything is cut.
    if (round_.diskette(n, again) != DisketteRound::Found::kThisOne)
      return stopped(session_, shown_ + " is untouched; run the same command again to go on");
    // The section is read whole, to be checked against its job record; its
    // first bytes are summed in the same read.
    procedures::Sha256 start;
    std::string hex;
    int64_t size = 0;
    Status read = files.checksum_adding(on_a, beyond, &start, &hex, &size);
    if (session_.host().interrupted()) return stopped(session_, shown_ + " is untouched");
    if (read.ok() && size == section.size && hex == section.checksum) {
      std::string tail;
      if (Status held_bytes = files.checksum_range(kStandIn, whole, beyond, &tail); !held_bytes.ok())
        return stopped(session_, held_bytes.why() + "; " + shown_ + " is untouched");
      if (tail != start.hex()) {
        session_.complain(
            shown_ + " exists and does not hold the first sections of this job (" + fw::visible_text(job.file_name) +
            "): " +
            (held == 0 ? "its " + std::to_string(beyond) + " bytes"
                       : "the " + std::to_string(beyond) + " bytes after " + first_sections(held, round_.count())) +
            " are not the start of section " + std::to_string(n) +
            "; it is left untouched; name another file with --to=FILE");
        return procedures::kRefused;
      }
      if (Status cut = files.truncate(kStandIn, whole); !cut.ok()) return stopped(session_, cut.why());
      session_.say(shown_ + " held " + std::to_string(beyond) + " bytes of a join of section " + std::to_string(n) +
                   " that was cut off; they are taken off again");
      round_.still_in(n);
      return procedures::kDone;
    }
    session_.op().output.complain(
        read.ok() ? on_a + " is damaged or of another job: its checksum differs from the one in its checksum record"
                  : read.why());
    session_.op().output.complain(shown_ + " is untouched until the start of section " + std::to_string(n) +
                                  " is checked; insert another copy of diskette " + std::to_string(n) +
                                  ", or stop with S");
  }
}

// The to-file examined, made where there is none, and linked into the
// work folder as the stand-in that the joins write; *exists tells whether
// it was there before.
std::optional<int> Rebuild::prepare_to_file(bool* exists) {
  procedures::Host& host = session_.host();
  procedures::FileFacts facts;
  fw::FsStatus examined = host.path_name_facts(to_path_, &facts);
  *exists = examined.ok();
  if (!*exists && examined.error != fw::dos::kFileNotFound && examined.error != fw::dos::kPathNotFound) {
    session_.complain("cannot examine " + shown_ + ": " + examined.text() + "; nothing was joined");
    return procedures::kRefused;
  }
  if (*exists && !facts.regular) {
    session_.complain(shown_ + " is not a file; nothing was joined");
    return procedures::kRefused;
  }
  // Where a write in place leaves the to-file's times as they were, what
  // the joins read back of it cannot be told from a file changed since.
  if (bool moved = false; !host.writes_move_times(folder_of(to_path_), &moved).ok() || !moved) {
    checked_.distrust();
    session_.note("a write in place leaves the times of files in " + folder_of(to_path_) +
                  " as they were: every join checks the sections before it from their bytes");
  }
  if (!*exists) {
    if (fw::FsStatus made = host.create_new(to_path_); !made.ok()) {
      session_.complain("cannot create " + shown_ + ": " + made.text());
      return procedures::kRefused;
    }
    created_ = true;
  }
  if (fw::FsStatus linked = host.make_link(to_path_, kStandIn); !linked.ok()) {
    session_.complain("cannot link " + to_path_ + " into the work folder: " + linked.text());
    if (created_) (void)host.remove_path(to_path_);  // made by this run a moment ago, empty
    return procedures::kStopped;
  }
  return std::nullopt;
}

// The to-file judged by what it holds, before anything of it changes: the
// divided file whole first, so that nothing of it is taken for part of a
// section; then the job's first sections, *held of them, with a join cut
// off after them cut back.
std::optional<int> Rebuild::judge_to_file(bool exists, int* held) {
  const int count = round_.count();
  if (exists && holds_divided_file()) {
    session_.say(shown_ + " already holds the rebuilt file: " + std::to_string(round_.job().size) +
                 " bytes, checksum matches");
    return procedures::kDone;
  }
  int64_t beyond = 0;
  if (Status examined = sections_held(held, &beyond); !examined.ok()) {
    session_.complain(examined.why() + "; nothing was joined");
    if (created_) (void)session_.host().remove_path(to_path_);
    return procedures::kRefused;
  }
  if (*held < 0) {
    session_.complain(shown_ + " exists and does not hold the first sections of this job (" +
                      fw::visible_text(round_.job().file_name) +
                      "); it is left untouched; name another file with --to=FILE");
    return procedures::kRefused;
  }
  if (*held == count) return final_check();  // every section and the padding: the cut back was missed
  // Whole sections and then part of the next one, or part of the first: a
  // join cut off before it could be undone (the machine stopped).
  if (beyond > 0) {
    if (int status = cut_back_cut_off_join(*held, beyond); status != procedures::kDone) return status;
  } else if (*held > 0) {
    session_.say(shown_ + " already holds " + first_sections(*held, count) + " of this job; going on with section " +
                 std::to_string(*held + 1));
  }
  return std::nullopt;
}

// Joins the sections after the first `held`, each from its diskette, and
// checks the rebuilt file.
int Rebuild::join_the_rest(int held) {
  if (round_.job().recovery_count > 0) session_.say("L and Enter at a diskette's prompt says that it is lost.");
  for (int n = held + 1; n <= round_.count(); ++n) {
    int status = join(n);
    if (status == kLostDiskette) return recover_from(n);
    if (status != procedures::kDone) {
      if (created_ && n == 1) (void)session_.host().remove_path(to_path_);  // made by this run and still empty
      return status;
    }
  }
  return final_check();
}

int Rebuild::run() {
  bool exists = false;
  if (std::optional<int> ended = prepare_to_file(&exists)) return *ended;
  int held = -1;
  if (std::optional<int> ended = judge_to_file(exists, &held)) return *ended;
  return join_the_rest(held);
}

// The request of every join: the whole section (from byte 1 to the largest
// bound) onto the stand-in, as combine-prompt writes it. Only SYSCB2 of this
// job reads it, at once: never synced.
fw::FsStatus write_request(fw::FileSystem& fs) {
  fw::Chars<8> from_name("FILSEC1");
  fw::Chars<3> from_extension("DAT");
  fw::Number<9> lower_bound(1);
  fw::Number<9> upper_bound(999999999);
  fw::Chars<8> to_name("REBUILD");
  fw::Chars<3> to_extension("DAT");
  fw::Number<9> third_number(0);
  char record[parameter_record::kRecordLength];
  parameter_record::build_combine_record(record, from_name, from_extension, lower_bound, upper_bound, to_name,
                                         to_extension, third_number);
  const std::string request = parameter_record::stored_text(record);
  int handle = -1;
  size_t written = 0;
  fw::FsStatus status = fs.create(procedures::kRequestFile, fw::CreateMode::kEmpty, &handle);
  if (!status.ok()) return status;
  status = fs.write(handle, request.data(), request.size(), &written);
  fw::FsStatus closed = fs.close(handle);
  return status.ok() ? closed : status;
}

// The file that a rebuild writes, when the operator names none: the divided
// file's own name in the current directory, if it is a name here at all.
Status own_name(const JobRecord& job, std::string* own) {
  const std::string& name = job.file_name;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos || has_control_bytes(name))
    return Status::failure("the checksum record names the file " + fw::visible_text(name) +
                           ", which is no file name here; name the file to rebuild with --to=FILE");
  *own = name;
  return {};
}

// The diskette is only read: a to-file on the medium of drive A:, or the
// same file as one of its names, is refused before anything is joined.
// Where the host cannot tell, `must_tell` refuses it too.
bool off_the_diskette(JobSession& session, const std::string& to_path, const std::string& shown, bool must_tell) {
  bool on = false;
  if (fw::FsStatus told = session.host().on_medium_of(to_path, "A:", &on); !told.ok()) {
    if (!must_tell) return true;
    session.complain("cannot tell whether " + shown + " is on the diskette in drive A: " + told.text() +
                     "; nothing was joined");
    return false;
  }
  if (on)
    session.complain(shown + " is on the diskette in drive A: (" + procedures::drive_a_folder(session.host()) +
                     "), or is the same file as one there; a diskette is only read: name a file elsewhere with "
                     "--to=FILE; nothing was joined");
  return !on;
}

int rebuild(JobSession& session, const std::string& to) {
  const std::string here = absolute(session.host(), ".");
  // A to-file named on the command line is judged before any diskette is
  // asked for, the job's own name once diskette 1 tells it; and each again
  // of the diskette in the drive before the first join.
  if (!to.empty() && !off_the_diskette(session, absolute(session.host(), to), to, false)) return procedures::kRefused;
  DisketteRound round(session);
  if (!round.first_diskette()) return stopped(session, "nothing was joined");
  std::string shown = to;
  if (Status named = to.empty() ? own_name(round.job(), &shown) : Status(); !named.ok()) {
    session.complain(named.why());
    return procedures::kRefused;
  }
  const std::string to_path = to.empty() ? here + "/" + shown : absolute(session.host(), to);
  if (!off_the_diskette(session, to_path, shown, true)) return procedures::kRefused;
  // One rebuild at a time in the to-file's folder, as one join is.
  std::unique_ptr<procedures::FolderHold> hold;
  if (fw::FsStatus held = session.host().hold_host_folder(folder_of(to_path), &hold); !held.ok()) {
    session.complain(held.error == fw::dos::kSharingViolation
                         ? "another rebuild is at work in the folder of " + shown + "; nothing was joined"
                         : "cannot hold the folder of " + shown + ": " + held.text());
    return procedures::kRefused;
  }
  std::unique_ptr<WorkFolder> folder;
  int64_t largest = 0;
  for (const procedures::SectionEntry& section : round.job().sections) largest = std::max(largest, section.size);
  if (Status made = WorkFolder::make(session.host(), {session.host().temporary_folder(), folder_of(to_path)},
                                     largest + (1 << 20), &folder);
      !made.ok()) {
    session.complain(made.why() + "; nothing was joined");
    return procedures::kRefused;
  }
  if (Status entered = session.enter(std::move(folder)); !entered.ok()) {
    session.complain(entered.why());
    return procedures::kStopped;
  }
  if (fw::FsStatus written = write_request(session.host().file_system()); !written.ok()) {
    session.complain("cannot write the join request: " + written.text());
    return procedures::kStopped;
  }
  return Rebuild(session, round, to_path, shown).run();
}

}  // namespace

int run_combine_command(const CombineOptions& options) {
  JobSession session("combine-job", options.verbose);
  return run_combine_command(session, options);
}

int run_combine_command(JobSession& session, const CombineOptions& options) {
  if (procedures::drive_a_folder(session.host()).empty()) {
    session.complain("drive A: is not mapped: set DOS_DRIVE_A to the folder of the diskette drive");
    return procedures::kRefused;
  }
  if (options.mode == CombineOptions::Mode::kCheck) return check(session);
  return session.end(rebuild(session, options.to));
}

}  // namespace jobs
