/*
 * Asks for a job's diskettes one after the other, sections first, and judges each by what is in
 * drive A:. A single loop counts both kinds with one running number and sorts its findings into
 * three lists; a whole section goes into none of them. When the last diskette is judged, the lists
 * give the closing summary, the verdict on a rebuild and the exit status. The prompt function
 * stands outside the class because the rebuild asks its questions through it too.
 */
#include "jobs/recovery_check.h"

#include <string>
#include <vector>

#include "framework/console/visible_text.h"
#include "procedures/diskette_contents.h"
#include "procedures/procedures.h"
#include "procedures/recovery_check.h"
#include "procedures/section_check.h"

namespace jobs {

namespace {

using procedures::JobRecord;
using procedures::Status;

// Diskettes 1 to k hold the sections, k + r is recovery diskette r.
class RecoveryCheck {
 public:
  RecoveryCheck(JobSession& session, const JobRecord& job)
      : session_(session), job_(job), sections_(static_cast<int>(job.sections.size())) {}

  int run(int in_drive);

 private:
  // With three sections, 3 is the last section and 4 is recovery diskette 1.
  bool of_recovery(int d) const { return d > sections_; }
  // "diskette 2 of 6 (FILSEC2.DAT of BIG.DAT)", "recovery diskette 1 of 2 (FILREC1.DAT of BIG.DAT)"
  std::string named(int d) const {
    const std::string file = fw::visible_text(job_.file_name);
    if (!of_recovery(d))
      return "diskette " + std::to_string(d) + " of " + std::to_string(sections_) + " (" + procedures::section_file(d) +
             " of " + file + ")";
    const int r = d - sections_;
    return "recovery diskette " + std::to_string(r) + " of " + std::to_string(job_.recovery_count) + " (" +
           procedures::recovery_file(r) + " of " + file + ")";
  }
  // Whether diskette d is the one in drive A:, and if so what it holds.
  bool examine(int d, Status* state);
  std::string not_whole_summary() const;

  JobSession& session_;
  const JobRecord& job_;
  const int sections_;
  std::vector<int> lost_;            // sections whose diskette is not whole
  std::vector<int> whole_recovery_;  // recovery diskettes that are
  std::vector<int> damaged_recovery_;
};

// True settles diskette d, whole or not, with the finding in *state; false means that something
// else is in the drive, and run() asks again.
bool RecoveryCheck::examine(int d, Status* state) {
  procedures::Host& host = session_.host();
  if (of_recovery(d)) {
    bool found = false;
    *state = procedures::check_recovery_on_a(host, job_, d - sections_, &found, nullptr, procedures::kJobWording);
    // A failure settles it even when found stayed false; an OK status without found means another
    // diskette.
    return found || !state->ok();
  }
  procedures::DisketteContent content = procedures::diskette_content(host, d);
  const bool record_of_d = content.has_section && content.record.this_section == d;
  if (record_of_d && procedures::same_job(content.record, job_)) {
    *state = procedures::check_section_on_a(host, job_, d, procedures::kJobWording);
    return true;
  }
  // The section's data file without a usable record of that number counts as diskette d, not
  // whole. With a record of number d from another job the file is taken to be that job's, and the
  // answer is false.
  procedures::FileFacts facts;
  if (!record_of_d && host.facts("A:\\" + procedures::section_file(d), &facts).ok()) {
    *state = Status::failure("its checksum record " + procedures::section_file(d, "JOB") + " is missing");
    return true;
  }
  return false;
}

// Needs an entry in lost_ or damaged_recovery_; run() returns earlier when both are empty.
std::string RecoveryCheck::not_whole_summary() const {
  auto listed = [](const char* one, const char* many, const std::vector<int>& list, int of) {
    std::string text = list.size() == 1 ? one : many;
    for (size_t i = 0; i < list.size(); ++i)
      text += (i == 0 ? "" : i + 1 == list.size() ? " and " : ", ") + std::to_string(list[i]);
    return text + " of " + std::to_string(of);
  };
  std::string text;
  if (!lost_.empty()) text = listed("diskette ", "diskettes ", lost_, sections_);
  if (!damaged_recovery_.empty())
    text += (text.empty() ? "" : " and ") +
            listed("recovery diskette ", "recovery diskettes ", damaged_recovery_, job_.recovery_count);
  // The verb counts both lists together: one lost section and one damaged recovery diskette make
  // "are".
  const bool one = lost_.size() + damaged_recovery_.size() == 1;
  return text + " of " + fw::visible_text(job_.file_name) + (one ? " is" : " are") + " not whole";
}

int RecoveryCheck::run(int in_drive) {
  session_.say("L and Enter at a diskette's prompt says that it is lost.");
  const int last = sections_ + job_.recovery_count;
  for (int d = 1; d <= last; ++d) {
    Status state;
    bool lost = false;
    for (bool again = false;; again = true) {
      if (in_drive != d) {
        DisketteAnswer answer =
            ask_for_diskette(session_, "Insert " + named(d) + " in drive A: and press Enter", again);
        if (answer == DisketteAnswer::kStop) {
          session_.complain((session_.host().interrupted() ? "interrupted: " : "stopped: ") + named(d) +
                            (d < last ? " and those after it were not checked" : " was not checked"));
          return procedures::kStopped;
        }
        if (answer == DisketteAnswer::kLost) {
          lost = true;
          break;
        }
      }
      // The diskette that was in the drive at the start is examined once without a prompt; after
      // that a wrong one leads to a question.
      in_drive = 0;
      if (examine(d, &state)) break;
      if (session_.host().interrupted()) break;
      session_.op().output.complain(
          (of_recovery(d) ? "this is not recovery diskette " + std::to_string(d - sections_) + ": " : "") +
          procedures::what_diskette_holds(session_.host(), &job_));
    }
    // Tested before the verdict, because a check cut off by Ctrl-C can leave a failure in state
    // that says nothing about the diskette.
    if (session_.host().interrupted()) {
      session_.complain("interrupted: " + named(d) + " was not checked");
      return procedures::kStopped;
    }
    // After an L, state is still OK as it was made, so lost has to count as well.
    const bool whole = !lost && state.ok();
    if (whole)
      session_.say(named(d) + ": whole");
    else
      session_.op().output.complain(named(d) + ": " + (lost ? "missing (lost)" : state.why()));
    if (of_recovery(d))
      (whole ? whole_recovery_ : damaged_recovery_).push_back(d - sections_);
    else if (!whole)
      lost_.push_back(d);
  }
  const std::string file = fw::visible_text(job_.file_name);
  if (lost_.empty() && damaged_recovery_.empty()) {
    session_.say("all " + std::to_string(sections_) + (sections_ == 1 ? " diskette and " : " diskettes and ") +
                 std::to_string(job_.recovery_count) +
                 (job_.recovery_count == 1 ? " recovery diskette" : " recovery diskettes") + " of " + file +
                 " are whole");
    return procedures::kDone;
  }
  session_.op().output.complain(not_whole_summary());
  const std::string verdict = procedures::rebuild_verdict(job_, lost_, whole_recovery_);
  // Two lost against one whole recovery diskette is a complaint, two against two is not. The
  // status is kRefused either way, since some diskette is not whole.
  if (lost_.size() > whole_recovery_.size())
    session_.op().output.complain(verdict);
  else
    session_.say(verdict);
  return procedures::kRefused;
}

}  // namespace

DisketteAnswer ask_for_diskette(JobSession& session, const std::string& prompt, bool again) {
  if (again)
    session.say(
        "Press Enter to try again with this or another diskette, L and Enter when it is lost, or S and Enter to stop.");
  session.op().output.ask(prompt);
  std::string answer;
  // The end of the input counts as S, so a script that runs out does not loop at a prompt. Text
  // other than S or L counts as Enter.
  if (!procedures::read_answer(session.op(), &answer) || answer == "S" || answer == "s") return DisketteAnswer::kStop;
  return answer == "L" || answer == "l" ? DisketteAnswer::kLost : DisketteAnswer::kEnter;
}

int check_with_recovery(JobSession& session, const JobRecord& job, int in_drive) {
  return RecoveryCheck(session, job).run(in_drive);
}

}  // namespace jobs
