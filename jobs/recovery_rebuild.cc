/*
 * Makes good the lost section diskettes of a job whose file already holds the sections before the
 * first lost one. The later sections are copied here and checked first, since only then is it
 * known how many are lost and so how many recovery blocks to ask for. The lost sections are then
 * rebuilt from the joined part of the file, the copies and the blocks. Joining goes on only after
 * that, in order, so a stop before it leaves the count of joined sections as it was. A step
 * returns kDone to go on, or the exit status that ends the run.
 */
#include "jobs/recovery_rebuild.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "framework/console/visible_text.h"
#include "jobs/recovery_check.h"
#include "procedures/checksum.h"
#include "procedures/diskette_contents.h"
#include "procedures/files.h"
#include "procedures/procedures.h"
#include "procedures/recovery_blocks.h"
#include "procedures/recovery_check.h"
#include "procedures/section_check.h"

namespace jobs {

namespace {

using procedures::JobRecord;
using procedures::SectionEntry;
using procedures::Status;

// "4", "2 and 4", "1, 2 and 4"
std::string numbers(const std::vector<int>& list) {
  std::string text;
  for (size_t i = 0; i < list.size(); ++i)
    text += (i == 0 ? "" : i + 1 == list.size() ? " and " : ", ") + std::to_string(list[i]);
  return text;
}

// The lists and maps fill up step by step and are not cleared, so an object serves a single run.
class RecoveryRebuild {
 public:
  RecoveryRebuild(JobSession& session, const JobRecord& job, const RebuildSteps& steps)
      : session_(session),
        job_(job),
        steps_(steps),
        files_(session.host()),
        file_(fw::visible_text(job.file_name)),
        sections_(static_cast<int>(job.sections.size())) {}

  int run(int first_lost, std::string* note);

 private:
  std::string named(int n) const {
    return "diskette " + std::to_string(n) + " of " + std::to_string(sections_) + " (" + procedures::section_file(n) +
           " of " + file_ + ")";
  }
  // For use before the joining goes on, because what the file holds is worked out from first_lost
  // alone: with first_lost 3 the message says "sections 1 to 2".
  int stopped(int first_lost) {
    const int held = first_lost - 1;
    session_.complain(std::string(session_.host().interrupted() ? "interrupted" : "stopped") + ": " + file_ +
                      " holds " +
                      (held == 0   ? std::string("nothing")
                       : held == 1 ? "section 1 of " + std::to_string(sections_)
                                   : "sections 1 to " + std::to_string(held) + " of " + std::to_string(sections_)) +
                      "; run the same command again to go on");
    return procedures::kStopped;
  }
  // kDone, or kRefused once more are lost than the recovery diskettes rebuild.
  int lose(int n);
  // A copy of `from` on A: here under `to`, checked against `expected`;
  // *made tells the copy as it was then.
  Status copy_checked(const std::string& from, const std::string& to, const SectionEntry& expected,
                      procedures::CheckedCopy* made = nullptr);
  // The kept copy of section n, for its join to take, where the times of a
  // file here tell a change of it; nullptr where they do not.
  const procedures::CheckedCopy* kept_copy(int n);
  int keep(int n, int first_lost);
  int take_recovery_diskette(int first_lost);
  Status write_companions(int n);

  JobSession& session_;
  const JobRecord& job_;
  const RebuildSteps& steps_;
  procedures::DosFiles files_;
  const std::string file_;
  const int sections_;
  std::vector<int> lost_;
  std::map<int, SectionEntry> blocks_;           // the recovery blocks read, by number
  std::set<int> damaged_;                        // recovery diskettes passed over
  std::map<int, procedures::CheckedCopy> kept_;  // the sections copied or rebuilt here and checked, by number
  int times_tell_ = -1;                          // whether writes here move a file's times: -1 untold
};

// n is added before the count, so that the message names it too. With two recovery diskettes and 2
// and 4 lost, losing 5 makes three against two: the operator is told to find one of 2, 4 and 5.
int RecoveryRebuild::lose(int n) {
  lost_.push_back(n);
  if (static_cast<int>(lost_.size()) <= job_.recovery_count) return procedures::kDone;
  session_.complain(
      file_ + " cannot be rebuilt: diskettes " + numbers(lost_) + " are lost, and its " +
      std::to_string(job_.recovery_count) +
      (job_.recovery_count == 1 ? " recovery diskette rebuilds" : " recovery diskettes rebuild") + " at most " +
      std::to_string(job_.recovery_count) + "; find " +
      (lost_.size() - job_.recovery_count == 1 ? "one" : std::to_string(lost_.size() - job_.recovery_count)) +
      " of diskettes " + numbers(lost_) + " and run the same command again");
  return procedures::kRefused;
}

// The path `from` must begin with "A:\", as the messages cut off its first three characters to
// name the file. The checksum is taken along with the copying, without a second pass here, and a
// copy that does not match in size and checksum is removed.
Status RecoveryRebuild::copy_checked(const std::string& from, const std::string& to, const SectionEntry& expected,
                                     procedures::CheckedCopy* made) {
  bool present = false;
  int64_t size = 0;
  if (Status examined =
          procedures::examine_foreign(session_.host(), from, procedures::kLargestSection, &present, &size);
      !examined.ok())
    return examined;
  if (!present) return Status::failure(from.substr(3) + " is missing");
  procedures::Sha256 sum;
  if (Status copied = files_.copy(from, to, 0, {}, procedures::Sync::kLater, &sum); !copied.ok()) return copied;
  const std::string hex = sum.hex();
  procedures::FileFacts facts;
  if (!session_.host().facts(to, &facts).ok() || facts.size != expected.size || hex != expected.checksum) {
    files_.remove(to);
    return Status::failure(from.substr(3) + " is damaged: its checksum differs from the one recorded on the diskette");
  }
  if (made) *made = {to, facts, hex};
  return {};
}

const procedures::CheckedCopy* RecoveryRebuild::kept_copy(int n) {
  auto kept = kept_.find(n);
  if (kept == kept_.end()) return nullptr;
  // Tried out once, when the first kept copy is asked for, and remembered as 1 or 0. A trial that
  // fails counts as no, and the join is then given no checked copy.
  if (times_tell_ < 0) {
    bool moved = false;
    times_tell_ = session_.host().writes_move_times(session_.folder().path(), &moved).ok() && moved;
  }
  return times_tell_ ? &kept->second : nullptr;
}

// Returns once section n is kept here or given up. A diskette of another number or job leads back
// to the prompt, while the right one with a damaged section is taken as lost, since a recovery
// diskette can stand in for it.
int RecoveryRebuild::keep(int n, int first_lost) {
  for (bool again = false;; again = true) {
    DisketteAnswer answer = ask_for_diskette(session_, "Insert " + named(n) + " in drive A: and press Enter", again);
    if (answer == DisketteAnswer::kStop) return stopped(first_lost);
    if (answer == DisketteAnswer::kLost) return lose(n);
    procedures::DisketteContent content = procedures::diskette_content(session_.host(), n);
    if (!content.has_section || content.record.this_section != n || !procedures::same_job(content.record, job_)) {
      // A recovery diskette put in too early gets a message of its own, because it is of this job
      // and may be wanted later.
      if (int r = procedures::recovery_diskette_in_drive(session_.host(), job_); r > 0)
        session_.op().output.complain("this is recovery diskette " + std::to_string(r) + " of " + file_ +
                                      ", asked for once the sections are read; insert diskette " + std::to_string(n));
      else
        session_.op().output.complain(procedures::what_diskette_holds(session_.host(), &job_));
      continue;
    }
    const std::string name = procedures::section_file(n);
    procedures::CheckedCopy made;
    if (Status copied = copy_checked("A:\\" + name, name, job_.sections[static_cast<size_t>(n - 1)], &made);
        !copied.ok()) {
      // Asked first, because a copy cut off by Ctrl-C fails too and would otherwise count a
      // section as lost that may be whole.
      if (session_.host().interrupted()) return stopped(first_lost);
      session_.op().output.complain(named(n) + ": " + copied.why() + "; taken as lost");
      return lose(n);
    }
    kept_[n] = made;
    session_.say(name + " checked and kept for the rebuild");
    return procedures::kDone;
  }
}

// Adds one block to blocks_ when it succeeds; run() calls it until there are enough. The operator
// may choose among the recovery diskettes, so each number not yet passed over is looked for in the
// drive.
int RecoveryRebuild::take_recovery_diskette(int first_lost) {
  const int m = job_.recovery_count;
  const std::string prompt =
      (m == 1 ? "Insert recovery diskette 1" : "Insert one of recovery diskettes 1 to " + std::to_string(m)) + " of " +
      file_ + " in drive A: and press Enter";
  for (bool again = false;; again = true) {
    if (ask_for_diskette(session_, prompt, again) == DisketteAnswer::kStop) return stopped(first_lost);
    bool any = false, read_already = false;
    for (int r = 1; r <= m; ++r) {
      bool found = false;
      SectionEntry block;
      if (damaged_.count(r) != 0) continue;
      Status whole = procedures::check_recovery_on_a(session_.host(), job_, r, &found, &block, procedures::kJobWording);
      if (!found) continue;
      any = true;
      if (blocks_.count(r) != 0) {
        read_already = true;
        // Goes on with the next number rather than asking at once: a medium that holds several
        // blocks side by side may have one not read yet.
        continue;
      }
      const std::string name = procedures::recovery_file(r);
      // The check has filled block with the size and checksum to expect, and the copy made here is
      // held against them in turn.
      if (whole.ok()) whole = copy_checked("A:\\" + name, name, block);
      if (whole.ok()) {
        blocks_[r] = block;
        session_.say(name + " checked and kept for the rebuild");
        return procedures::kDone;
      }
      if (session_.host().interrupted()) return stopped(first_lost);
      // Passed over for another: once too few are left, said at once.
      damaged_.insert(r);
      session_.op().output.complain("recovery diskette " + std::to_string(r) + " of " + file_ + ": " + whole.why() +
                                    "; passed over");
      // With three recovery diskettes, two sections lost and two blocks damaged, one is left for
      // two: no further diskette could help, so the run ends here.
      if (m - static_cast<int>(damaged_.size()) < static_cast<int>(lost_.size())) {
        session_.complain(file_ + " cannot be rebuilt: diskettes " + numbers(lost_) + " are lost and " +
                          std::to_string(m - static_cast<int>(damaged_.size())) + " of its " + std::to_string(m) +
                          " recovery diskettes are whole");
        return procedures::kRefused;
      }
    }
    if (read_already)
      session_.op().output.complain("this recovery diskette is read already; insert another");
    else if (!any)
      session_.op().output.complain("this is no recovery diskette of " + file_ + ": " +
                                    procedures::what_diskette_holds(session_.host(), &job_));
  }
}

// The record for section n is the job's own with the number changed and the recovery fields
// cleared, so that it describes a section whichever diskette job_ was read from.
Status RecoveryRebuild::write_companions(int n) {
  JobRecord record = job_;
  record.this_section = n;
  record.this_recovery = 0;
  record.recovery_block = {};
  const SectionEntry& section = job_.sections[static_cast<size_t>(n - 1)];
  if (Status written = files_.write_text(procedures::section_file(n, "JOB"), procedures::format_job_record(record),
                                         procedures::Sync::kLater);
      !written.ok())
    return written;
  return files_.write_text(procedures::section_file(n, "SUM"),
                           procedures::checksum_line(section.checksum, procedures::section_file(n)),
                           procedures::Sync::kLater);
}

int RecoveryRebuild::run(int first_lost, std::string* note) {
  session_.say(named(first_lost) + " is lost: the diskettes after it are read and kept here, checked, and then " +
               (job_.recovery_count == 1 ? "the recovery diskette rebuilds it" : "recovery diskettes rebuild it"));
  // The first loss is counted before another diskette is asked for: a job without recovery
  // diskettes is refused here, one lost against none.
  if (int status = lose(first_lost); status != procedures::kDone) return status;
  for (int n = first_lost + 1; n <= sections_; ++n)
    if (int status = keep(n, first_lost); status != procedures::kDone) return status;
  // One block is needed for each lost section: with 2 and 4 lost, two are read and no third is
  // asked for.
  while (blocks_.size() < lost_.size())
    if (int status = take_recovery_diskette(first_lost); status != procedures::kDone) return status;

  std::vector<procedures::BlockAtHand> at_hand;
  int64_t offset = 0;
  for (int n = 1; n <= sections_; ++n) {
    const SectionEntry& section = job_.sections[static_cast<size_t>(n - 1)];
    // Sections already joined are read out of the file itself, each at the sum of the sizes before
    // it: section 3 starts where 1 and 2 end. Lost sections are left out of the list.
    if (n < first_lost)
      at_hand.push_back({n - 1, steps_.to_file, section, offset, true});
    else if (std::find(lost_.begin(), lost_.end(), n) == lost_.end())
      at_hand.push_back({n - 1, procedures::section_file(n), section});
    offset += section.size;
  }
  std::vector<int> used;
  for (const auto& [r, block] : blocks_) {
    // The numbers here count from 0, with the recovery blocks after the sections: in a job of
    // three sections, section 3 is 2 and recovery diskette 1 is 3.
    at_hand.push_back({sections_ + r - 1, procedures::recovery_file(r), block});
    used.push_back(r);
  }
  std::vector<std::string> outputs;
  // Kept in the order of lost_, so that each output stands at the place of its section.
  for (int n : lost_) outputs.push_back(procedures::section_file(n));
  if (Status rebuilt =
          procedures::rebuild_sections(session_.host(), job_, at_hand, lost_, outputs, {}, procedures::kJobWording);
      !rebuilt.ok()) {
    if (session_.host().interrupted()) return stopped(first_lost);
    session_.complain(rebuilt.why() + "; nothing of it was joined");
    return procedures::kRefused;
  }
  const std::string rebuilt = std::string(lost_.size() == 1 ? "diskette " : "diskettes ") + numbers(lost_) +
                              " rebuilt from " + (used.size() == 1 ? "recovery diskette " : "recovery diskettes ") +
                              numbers(used);
  session_.say(rebuilt + ", each checked against its checksum record");
  // The rebuilt sections were summed as they were written, and found the
  // job record's: kept as checked copies too.
  for (int n : lost_) {
    const SectionEntry& section = job_.sections[static_cast<size_t>(n - 1)];
    procedures::FileFacts facts;
    // Where the facts cannot be had or the size differs, the section gets no entry and is joined
    // without a checked copy.
    if (session_.host().facts(procedures::section_file(n), &facts).ok() && facts.size == section.size)
      kept_[n] = {procedures::section_file(n), facts, section.checksum};
  }
  // In ascending order, because the file goes on at section first_lost. The record and checksum
  // files of a section are written before its join, and a status other than kDone ends the run
  // with *note untouched.
  for (int n = first_lost; n <= sections_; ++n) {
    if (Status written = write_companions(n); !written.ok()) {
      session_.complain(written.why());
      return procedures::kStopped;
    }
    if (int status = steps_.join_here(n, kept_copy(n)); status != procedures::kDone) return status;
  }
  *note = " (" + rebuilt + ")";
  return procedures::kDone;
}

}  // namespace

// The file has to hold sections 1 to first_lost - 1 already. *note is set only when kDone is
// returned.
int rebuild_with_recovery(JobSession& session, const JobRecord& job, int first_lost, const RebuildSteps& steps,
                          std::string* note) {
  return RecoveryRebuild(session, job, steps).run(first_lost, note);
}

}  // namespace jobs
