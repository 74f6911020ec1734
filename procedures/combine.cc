// SYSCB2: join one section onto the file being rebuilt with section-join,
// but only a section that is whole (its checksum: the job record's, else
// its checksum file's), in its place (the job record and what the to-file
// holds), and after the last one compare the rebuilt file with the divided
// one. The section is read from its diskette once: copied into a private
// file made new beside the to-file while its checksum is taken, and
// section-join joins that copy, so that the bytes joined are the bytes
// checked. A section that a rebuild has already copied into its private
// folder and checked while it copied (procedures/checked_copy.h) is that
// private copy, while it is as it was then. The to-file is judged by its bytes before anything changes it,
// and is never on the diskette. A join that does not give exactly the
// expected to-file is undone to the bytes the to-file had.
//
// What a join has read back of the to-file and found right (the sections
// it holds, the records joined) it keeps in a record of what was checked
// (procedures/checked_to_file.h): the next join of a rebuild takes the held
// sections from it while the to-file is unchanged. The last one reads the
// rebuilt file whole for its comparison, so that "checksum matches" is
// said of the file as it is at the end.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/console/visible_text.h"
#include "framework/files/record_reader.h"
#include "layouts/join_range.h"
#include "procedures/arguments.h"
#include "procedures/checked_copy.h"
#include "procedures/checked_to_file.h"
#include "procedures/checksum.h"
#include "procedures/diskette.h"
#include "procedures/files.h"
#include "procedures/job_record.h"
#include "procedures/procedures.h"
#include "procedures/section_check.h"

namespace procedures {

namespace {

constexpr char kProcedure[] = "SYSCB2";
// The private copy of the section, beside the to-file.
constexpr char kPrivateCopy[] = "SYSCB2.$$$";

// The file name with another extension: FILSEC1.DAT -> FILSEC1.SUM.
std::string companion(const std::string& dos_path, const char* extension) {
  size_t slash = dos_path.rfind('\\');
  size_t point = dos_path.find('.', slash == std::string::npos ? 0 : slash + 1);
  return dos_path.substr(0, point) + "." + extension;
}

// The folder part of a DOS path, with its "\" or ":"; "" for a bare name.
std::string folder_of(const std::string& dos_path) {
  size_t end = dos_path.find_last_of("\\:");
  return end == std::string::npos ? "" : dos_path.substr(0, end + 1);
}

// The folder that holds a DOS path, as a folder is named: "." for a bare
// name, "C:\DATA" for C:\DATA\BIG.DAT.
std::string folder_to_hold(const std::string& dos_path) {
  std::string folder = folder_of(dos_path);
  if (folder.empty()) return ".";
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

// Removes the private copy of the section on every way out.
class PrivateCopy {
 public:
  explicit PrivateCopy(DosFiles& files) : files_(files) {}
  ~PrivateCopy() {
    if (!path_.empty()) files_.remove(path_);
  }
  void made(const std::string& path) { path_ = path; }

 private:
  DosFiles& files_;
  std::string path_;
};

// What the to-file was before the join: all that an undo needs.
struct ToFileBefore {
  bool existed = false;
  int64_t size = 0;
  bool mark_overwritten = false;  // its final 1A byte gives way to the first record
};

class Join {
 public:
  // The files are the ones section-join opens, whose command line is in
  // capitals. Without a record of the joins before it, the join keeps one
  // of its own.
  // A section handed already copied and checked is taken as the private copy.
  Join(DriveHost& host, Operator& op, const FilesToJoin& names, CheckedToFile* checked, const char* speaker,
       const CheckedCopy* handed)
      : host_(host),
        op_(op),
        speaker_(speaker),
        names_{in_capitals(names.from), in_capitals(names.to)},
        files_(host, op.output.wording()),
        record_(checked ? *checked : own_record_),
        handed_(handed),
        private_copy_(files_) {}
  int run();

 private:
  // The steps of run(), in order; each ends the join with its exit status
  // or lets it go on (nothing).
  std::optional<int> take_request();
  std::optional<int> hold_to_file_folder();
  std::optional<int> find_from_file();
  std::optional<int> choose_checks();
  std::optional<int> check_section_and_order();
  Tick progress_of_join(int64_t before, int64_t adding);
  Status join_records(int64_t before, int64_t adding);
  int report_joined(int64_t adding);

  // The file joined onto, as the operator knows it.
  std::string to() const { return op_.output.wording().file(shown_name(names_.to)); }
  std::string range() const {
    return "the range " + std::to_string(bounds_.lower) + " to " + std::to_string(bounds_.upper);
  }
  int refuse(const std::string& why) { return end_saying(op_, speaker_, why, kRefused); }
  int stop(const std::string& why) { return end_saying(op_, speaker_, why, kStopped); }
  // A check given up at Ctrl-C tells nothing about the section.
  int refuse_unless_interrupted(const Status& check) {
    return host_.interrupted() ? stop("interrupted: nothing was joined") : refuse(check.why());
  }
  Status find_section(bool* present);
  // Waits until the diskette holding the from-file is in drive A:; false
  // when the operator stops or the input ends.
  bool wait_for_diskette();
  // Fails when the to-file is on the medium of drive A: or the same file as
  // one there; *told is false when the host could not tell.
  Status to_file_off_diskette(bool* told);
  Status read_companions();
  bool agreed_without_job_record();
  Status read_to_file_before();
  // Clears the way for the private copy: fails, changing nothing, when its
  // name is taken by anything but a copy that a join left.
  Status make_way_for_copy();
  // True when the handed copy is the section to join, every byte of it,
  // as it was when it was checked: it is then the private copy.
  bool take_handed_copy();
  Status copy_and_check_section();
  // How many of the job's first sections the to-file starts with, and
  // where they end; in held_ when they were read back or vouched for.
  int sections_held(int64_t size, int64_t* end);
  // True when the to-file, of `size` bytes, is the job's divided file.
  bool holds_divided_file(int64_t size);
  // What the join does with the to-file as it is: join the section, cut
  // the padding of a finished join off, or nothing, since the file is
  // rebuilt already; fails, changing nothing, for any other to-file.
  enum class Order { kJoin, kCutBackPadding, kAlreadyRebuilt };
  Status check_order(Order* order);
  // Reads back the records joined (their checksum in *hex); held_ then
  // ends after them where it ended before them.
  Status read_back_joined(int64_t before, int64_t adding, std::string* hex);
  // Cuts the padding off and compares the rebuilt file, read whole, with
  // the divided one.
  int finish_rebuilt(const std::string& note);
  // Puts the to-file back as it was before the join; when it cannot, fails
  // with what the file holds now.
  Status undo_join();

  DriveHost& host_;
  Operator& op_;
  const char* speaker_;  // what the reasons for ending begin with
  FilesToJoin names_;
  DosFiles files_;
  CheckedToFile own_record_;
  CheckedToFile& record_;
  const CheckedCopy* handed_;
  // How far the to-file's first bytes are known to be the job's sections,
  // read back by this join or vouched for by the record, and the to-file's
  // facts told before they were read: the held sections before the join,
  // the joined records added after it.
  struct Held {
    bool known = false;
    FileFacts facts;
    int64_t end = 0;
  } held_;
  std::string from_;  // where the section is read: A:\FILSEC1.DAT, or FILSEC1.DAT here
  std::string copy_;  // the private copy that section-join joins
  // The hold of the to-file's folder outlives the private copy: no second
  // join can make its own copy before this one's is gone.
  std::unique_ptr<FolderHold> hold_;
  PrivateCopy private_copy_;
  join_range::Bounds bounds_;
  int64_t first_record_ = 1;  // of the section, counting from 1: the first that the join copies
  int64_t records_ = 0;       // that the join copies
  bool checked_ = false;      // a whole section with its job record: its order and the final comparison checked
  int64_t section_size_ = 0;
  bool has_job_ = false;
  JobRecord job_;
  bool has_sum_ = false;
  std::string sum_hex_, sum_name_;
  std::string section_hex_;  // of the section as copied
  std::string joined_hex_;   // of the records the join adds
  ToFileBefore before_;
};

Status Join::find_section(bool* present) {
  return examine_foreign(host_, from_, kLargestSection, present, &section_size_);
}

bool Join::wait_for_diskette() {
  const std::string prompt = "Insert the diskette holding " + shown_name(names_.from) + " in drive A: and press Enter";
  for (bool again = false;; again = true) {
    if (!wait_for_enter(op_, prompt, again)) return false;
    bool present = false;
    Status found = find_section(&present);
    if (found.ok() && present) return true;
    op_.output.complain(found.ok() ? from_ + " is not on the diskette in drive A: (" +
                                         what_diskette_holds(host_, nullptr) + ")"
                                   : found.why());
  }
}

Status Join::to_file_off_diskette(bool* told) {
  *told = false;
  std::string to_host;
  if (Status mapped = files_.host_path(names_.to, &to_host); !mapped.ok()) return mapped;
  bool on = false;
  if (fw::FsStatus examined = host_.on_medium_of(to_host, "A:", &on); !examined.ok())
    return Status::failure("cannot tell whether " + to() + " is on the diskette in drive A: (" + describe(examined) +
                           "); nothing was joined");
  *told = true;
  if (on)
    return Status::failure(to() + " is on the diskette in drive A: (" + drive_a_folder(host_) +
                           "), or is the same file as one there; a diskette is only read, never joined onto. Nothing "
                           "was joined.");
  return {};
}

Status Join::read_companions() {
  const std::string job_path = companion(from_, "JOB");
  if (Status read = read_job_record(host_, files_, job_path, &has_job_, &job_, op_.output.wording()); !read.ok())
    return read;
  if (has_job_ && job_.sections[job_.this_section - 1].size != section_size_)
    return Status::failure(from_ + " is " + std::to_string(section_size_) + " bytes, " +
                           op_.output.wording().record_says() + " " +
                           std::to_string(job_.sections[job_.this_section - 1].size) + " (" +
                           what_diskette_holds(host_, &job_) + "); " + to() + " is untouched");
  // The job record's checksum is the one the section is checked against:
  // the checksum file is read only without it.
  if (has_job_) return {};
  return read_checksum_file(host_, files_, companion(from_, "SUM"), &has_sum_, &sum_hex_, &sum_name_);
}

bool Join::agreed_without_job_record() {
  op_.output.say("No " + std::string(op_.output.wording().record()) + " " + companion(from_, "JOB") + " beside " +
                 from_ + ": nothing can check the order of the sections or the size of the rebuilt file" +
                 (has_sum_ ? "; only the section's checksum (" + companion(from_, "SUM") + ") is checked."
                           : ", and without " + companion(from_, "SUM") + " not even the section's checksum."));
  op_.output.ask("Join " + shown_name(names_.from) + " onto " + to() +
                 " all the same? Type Y and press Enter to go on, anything else stops");
  std::string answer;
  return read_answer(op_, &answer) && (answer == "Y" || answer == "y");
}

Status Join::read_to_file_before() {
  // A folder, FIFO or device is no file to join onto (and a FIFO's open
  // would wait for a writer).
  if (FileFacts facts; host_.facts(names_.to, &facts).ok() && !facts.regular)
    return Status::failure(to() + " is not a file; nothing was joined");
  fw::FileSystem& fs = host_.file_system();
  int handle = -1;
  fw::FsStatus status = fs.open_input(names_.to, fw::Share::kDenyNone, &handle);
  if (status.error == fw::dos::kFileNotFound) return {};
  if (status.ok()) {
    status = fs.size(handle, &before_.size);
    (void)fs.close(handle);
  }
  // Without the to-file's size nothing could be undone exactly.
  if (!status.ok()) return Status::failure("cannot examine " + to() + ": " + describe(status) + "; nothing was joined");
  before_.existed = true;
  // section-join takes a final 1A byte for the DOS end-of-file mark and
  // writes over it, unless the file is a whole number of records.
  char last = 0;
  before_.mark_overwritten = before_.size > 0 && files_.last_byte(names_.to, &last) &&
                             join_range::overwrites_last_byte(before_.size, last, records_);
  return {};
}

Status Join::make_way_for_copy() {
  // One name, under the folder's hold. A copy that a killed join left (a
  // file of no other name) goes, by its name; anything else there is left
  // as it is, never opened: a hard link's other file, a link, a FIFO.
  copy_ = folder_of(names_.to) + kPrivateCopy;
  FileFacts there;
  if (fw::FsStatus told = host_.name_facts(copy_, &there); !told.ok()) {
    if (told.error == fw::dos::kFileNotFound || told.error == fw::dos::kPathNotFound) return {};
    return Status::failure("cannot examine " + copy_ + ": " + describe(told) + "; nothing was joined");
  }
  const std::string kind = there.link       ? "a symbolic link"
                           : there.folder   ? "a folder"
                           : !there.regular ? "a FIFO, socket or device"
                           : there.hard_links != 1
                               ? "a file with " + std::to_string(there.hard_links) + " names (a hard link)"
                               : "";
  if (!kind.empty())
    return Status::failure(copy_ + " is " + kind + ", where the join copies the section; it is left as it is. Remove " +
                           "it, or join in another folder. Nothing was joined.");
  if (!files_.remove(copy_))
    return Status::failure(copy_ + ", the copy of a join that did not end, cannot be removed; nothing was joined");
  return {};
}

bool Join::take_handed_copy() {
  // Only a copy in the current directory, never one on a diskette, and
  // only for the whole section: its one checksum covers every byte joined.
  if (handed_ == nullptr || handed_->name != from_ || folder_of(from_) != "" || first_record_ != 1 ||
      records_ * kRecordBytes != section_size_)
    return false;
  FileFacts now;
  if (!host_.facts(from_, &now).ok() || !now.regular || !now.unchanged_since(handed_->facts) ||
      now.size != section_size_)
    return false;
  copy_ = from_;
  section_hex_ = handed_->checksum;
  joined_hex_ = section_hex_;
  return true;
}

Status Join::copy_and_check_section() {
  // The records joined are all the section's bytes, or a part of them
  // that is hashed in the same read.
  const bool all_bytes = first_record_ == 1 && records_ * kRecordBytes == section_size_;
  int64_t size = section_size_;
  if (!take_handed_copy()) {
    if (Status cleared = make_way_for_copy(); !cleared.ok()) return cleared;
    Sha256 joined;
    std::vector<DosFiles::Tap> taps;
    if (!all_bytes) taps.push_back({&joined, (first_record_ - 1) * kRecordBytes, records_ * kRecordBytes});
    bool made = false;
    Status copied = files_.copy_tapped(from_, copy_, taps, &section_hex_, &size, &made, [this](int64_t done) {
      op_.output.progress("Checking " + shown_name(names_.from), done, section_size_);
    });
    op_.output.end_progress();
    // Only a copy this join made is removed: a name taken meanwhile stays.
    if (made) private_copy_.made(copy_);
    if (!copied.ok()) return copied;
    joined_hex_ = all_bytes ? section_hex_ : joined.hex();
  }
  const std::string untouched = "; " + to() + " is untouched";
  if (size != section_size_)
    return Status::failure(from_ + " changed while it was read (" + std::to_string(size) + " bytes, not " +
                           std::to_string(section_size_) + ")" + untouched);
  if (has_job_ && section_hex_ != job_.sections[job_.this_section - 1].checksum)
    return Status::failure(from_ + " is damaged or of another job: its checksum differs from " +
                           op_.output.wording().recorded_checksum(companion(from_, "JOB")) + untouched);
  if (has_sum_ && section_hex_ != sum_hex_)
    return Status::failure(from_ + " is damaged: its checksum differs from the one in " + companion(from_, "SUM") +
                           " (listed for " + fw::visible_text(sum_name_) + ")" + untouched);
  return {};
}

int Join::sections_held(int64_t size, int64_t* end) {
  held_ = {};
  *end = 0;
  // Nothing held (no to-file yet, or an empty one): a sum of no bytes,
  // which no change of the to-file can make wrong.
  if (size == 0) {
    held_.known = true;
    return 0;
  }
  FileFacts now;
  const bool told = host_.facts(names_.to, &now).ok() && now.size == size;
  int64_t beyond = 0;
  if (told && record_.vouches_for(job_, now)) {
    if (int held = record_.whole_sections(&beyond); beyond == 0) {
      held_ = {true, now, size};
      *end = size;
      return held;
    }
  }
  int64_t offset = 0;
  int held = 0;
  for (const SectionEntry& section : job_.sections) {
    if (offset + section.size > size) break;
    std::string hex;
    if (!files_.checksum_range(names_.to, offset, section.size, &hex).ok() || hex != section.checksum) break;
    offset += section.size;
    ++held;
  }
  *end = offset;
  if (told) held_ = {true, now, offset};
  return held;
}

bool Join::holds_divided_file(int64_t size) {
  std::string hex;
  int64_t read = 0;
  return size == job_.size && size > 0 && files_.checksum(names_.to, &hex, &read).ok() && read == size &&
         hex == job_.checksum;
}

Status Join::check_order(Order* order) {
  *order = Order::kJoin;
  const int n = job_.this_section;
  const int count = static_cast<int>(job_.sections.size());
  const std::string to = this->to();
  const int64_t size = before_.size;
  // The whole file as it was divided, whatever its last record: judged by
  // its bytes first, so that nothing of it is taken for part of a section.
  if (holds_divided_file(size)) {
    *order = Order::kAlreadyRebuilt;
    return {};
  }
  const std::string which = shown_name(names_.from) + " is section " + std::to_string(n) + " of " +
                            std::to_string(count) + " of " + fw::visible_text(job_.file_name) + ", but ";
  int64_t end = 0;
  int held = sections_held(size, &end);
  if (held == n - 1 && end == size) return {};
  // Every section and the padding of the last: a join of the last section
  // that ended before its cut.
  if (held == count && end == size) {
    *order = Order::kCutBackPadding;
    return {};
  }
  const std::string sections = held == 1 ? "section 1" : "sections 1 to " + std::to_string(held);
  // Fewer bytes than the next section after the sections held: perhaps
  // its first bytes, from a join of it that did not end. Only that
  // section's checked copy can tell; nothing is cut on their length.
  const int64_t beyond = size - end;
  if (held < count && beyond > 0 && beyond < job_.sections[held].size) {
    if (held == n - 1) {
      std::string tail, start;
      if (files_.checksum_range(names_.to, end, beyond, &tail).ok() &&
          files_.checksum_range(copy_, 0, beyond, &start).ok() && tail == start) {
        if (Status cut = files_.truncate(names_.to, end); !cut.ok()) return cut;
        op_.output.say(to + " held the first " + std::to_string(beyond) + " bytes of " + shown_name(names_.from) +
                       " after the sections before it, from a join that did not end: cut back to " +
                       std::to_string(end) + " bytes");
        before_.size = end;
        return {};
      }
    } else {
      return Status::failure(which + to + " holds " + (held == 0 ? "" : sections + " of this job and then ") +
                             std::to_string(beyond) + " bytes that may be the start of section " +
                             std::to_string(held + 1) + " (" + section_file(held + 1) +
                             "), from a join that did not end: join that section to check them. Nothing was joined.");
    }
  }
  if (end != size) {
    std::string after = held == 0 ? "" : " after " + sections;
    return Status::failure(which + to + " holds " + std::to_string(beyond) + " bytes" + after +
                           " that are not the first sections of this job (" + fw::visible_text(job_.file_name) + ", " +
                           std::to_string(job_.size) + " bytes). Nothing was joined.");
  }
  std::string holds =
      held == 0 ? "nothing of this job yet" : sections + " of this job (" + std::to_string(size) + " bytes)";
  std::string next = held == count
                         ? "nothing comes next"
                         : "section " + std::to_string(held + 1) + " (" + section_file(held + 1) + ") comes next";
  return Status::failure(which + to + " holds " + holds + ", so " + next + ". Nothing was joined.");
}

Status Join::read_back_joined(int64_t before, int64_t adding, std::string* hex) {
  FileFacts joined;
  Held added = held_;
  added.known = held_.known && held_.end == before && host_.facts(names_.to, &joined).ok();
  if (added.known) {
    added.facts = joined;
    added.end = before + adding;
  }
  held_.known = false;
  if (Status read = files_.checksum_range(names_.to, before, adding, hex); !read.ok()) return read;
  held_ = added;
  return {};
}

int Join::finish_rebuilt(const std::string& note) {
  int64_t size = 0;
  bool there = false;
  if (Status examined = files_.find(names_.to, &there, &size); !examined.ok()) return stop(examined.why());
  if (there && size > job_.size)
    if (Status cut = files_.truncate(names_.to, job_.size); !cut.ok()) return stop(cut.why());
  if (!note.empty()) op_.output.say(note);
  // The rebuilt file is compared as it is now, read whole: the record
  // vouches for bytes as they were read back after each join, and a writer
  // that ignores the locks could have changed a held one while section-join
  // ran, when the to-file's times move anyway.
  std::string hex;
  FileFacts read_from;
  const bool told = host_.facts(names_.to, &read_from).ok();
  if (Status read = files_.checksum(names_.to, &hex, &size); !read.ok()) return stop(read.why());
  // The one who handed the record (the rebuild's own last word) takes this
  // comparison from it while the file stays as it was read.
  if (told && read_from.regular && read_from.size == size && size == job_.size && hex == job_.checksum)
    record_.checked(job_, read_from, CheckedToFile::kWholeFile);
  else
    record_.forget();
  const std::string rebuilt = to() + " rebuilt: " + std::to_string(size) + " bytes";
  if (size == job_.size && hex == job_.checksum) {
    op_.output.say(rebuilt + ", checksum matches");
    return kDone;
  }
  record_.forget();
  const std::string name = fw::visible_text(job_.file_name);
  std::string differs = size != job_.size ? ", not the " + std::to_string(job_.size) + " bytes of " + name : "";
  op_.output.complain(rebuilt + differs + (hex == job_.checksum ? "" : ", checksum differs from " + name + "'s"));
  return kRefused;
}

Status Join::undo_join() {
  const std::string to = this->to();
  Status undone;
  if (!before_.existed) {
    // Nothing of the operator's was there: what is there now is this join's.
    int64_t ignored = 0;
    bool there = false;
    undone = files_.find(names_.to, &there, &ignored);
    if (undone.ok() && there && !files_.remove(names_.to)) undone = Status::failure("cannot remove " + to);
  } else if (before_.mark_overwritten) {
    undone = files_.truncate(names_.to, before_.size - 1);
    if (undone.ok()) undone = files_.append(names_.to, std::string(1, fw::kDosEndOfFile));
  } else {
    undone = files_.truncate(names_.to, before_.size);
  }
  if (undone.ok()) return {};
  int64_t now = 0;
  bool there = false;
  std::string holds = !files_.find(names_.to, &there, &now).ok() ? "what cannot be told"
                      : there                                    ? std::to_string(now) + " bytes"
                                                                 : "nothing (it is not there)";
  std::string had = before_.existed ? "its first " + std::to_string(before_.size) + " bytes are the ones it had"
                                    : "it was not there before the join";
  return Status::failure(to + " could not be put back (" + undone.why() + "): it now holds " + holds + "; " + had);
}

// The request's bounds; ends the join when they select no record at all.
std::optional<int> Join::take_request() {
  std::string request;
  if (Status read = files_.read_at_most(kRequestFile, 4096, &request); !read.ok())
    return refuse(std::string(kRequestFile) + " (the request of combine-prompt) cannot be read: " + read.why());
  if (!join_range::read_bounds(request, &bounds_))
    return refuse(std::string(kRequestFile) + " does not hold combine parameters (bounds in positions 12-29)");
  if (join_range::records_copied(bounds_, join_range::kTotalLimit) == 0)
    return refuse(range() + " selects no record; nothing was joined, " + to() + " is untouched");
  return std::nullopt;
}

// One run per to-file: a second one is refused before it changes anything.
// The folder is held, not the to-file, which section-join locks itself.
std::optional<int> Join::hold_to_file_folder() {
  if (fw::FsStatus held = host_.hold_folder(folder_to_hold(names_.to), &hold_); !held.ok()) {
    if (held.error == fw::dos::kSharingViolation)
      return refuse("another join or divide is running in the folder of " + to() + "; nothing was joined, " + to() +
                    " is untouched");
    return refuse("cannot hold the folder of " + to() + ": " + describe(held) + "; nothing was joined");
  }
  return std::nullopt;
}

// The section on its diskette in drive A:, or here without drive A:, with
// the names of both files fit for a join and the section's companions read.
std::optional<int> Join::find_from_file() {
  const bool from_drive_a = !drive_a_folder(host_).empty();
  from_ = from_drive_a ? "A:\\" + names_.from : names_.from;
  if (from_drive_a) {
    // Told before the diskette is asked for, and again of the one put in.
    bool told = true;
    if (Status off = to_file_off_diskette(&told); !off.ok() && told) return refuse(off.why());
    if (!wait_for_diskette()) return stop("stopped: nothing was joined");
    if (Status off = to_file_off_diskette(&told); !off.ok()) return refuse(off.why());
  } else {
    bool present = false;
    if (Status found = find_section(&present); !found.ok()) return refuse(found.why());
    if (!present)
      return refuse(from_ +
                    " is not there (DOS_DRIVE_A is not set, so the section is taken from the current directory)");
  }
  std::string from_host, to_host;
  Status mapped = files_.host_path(from_, &from_host);
  if (mapped.ok()) mapped = files_.host_path(names_.to, &to_host);
  if (!mapped.ok()) return refuse(mapped.why());
  if (files_.same_file(from_, names_.to)) return refuse(from_ + " cannot be joined onto itself");
  for (const std::string& name : {names_.from, names_.to})
    if (same_name(name.substr(folder_of(name).size()), kPrivateCopy))
      return refuse(std::string(kPrivateCopy) + " is the name of the join's private copy of the section; give " +
                    shown_name(name) + " another name. Nothing was joined.");
  if (Status read = read_companions(); !read.ok()) return refuse_unless_interrupted(read);
  return std::nullopt;
}

// Which records the range copies of the section, and so which checks the
// join can make: the order and the final comparison only for a whole
// section with its job record.
std::optional<int> Join::choose_checks() {
  first_record_ = join_range::first_record_copied(bounds_);
  records_ = join_range::records_copied(bounds_, section_size_);
  if (records_ == 0 && section_size_ > 0)
    return refuse(range() + " selects no record of " + shown_name(names_.from) + " (" + std::to_string(section_size_) +
                  " bytes); nothing was joined, " + to() + " is untouched");
  // The range covers the section when it copies every whole record of it
  // (a piece shorter than a record is never joined).
  const bool whole = first_record_ == 1 && records_ == section_size_ / kRecordBytes;
  checked_ = has_job_ && whole;
  if (whole && !has_job_) {
    if (!agreed_without_job_record()) return stop("stopped: nothing was joined");
  } else if (!whole && has_job_) {
    op_.output.say("The range " + std::to_string(bounds_.lower) + " to " + std::to_string(bounds_.upper) +
                   " covers only part of " + shown_name(names_.from) + ": no order check and no final comparison.");
  } else if (!whole && !has_sum_) {
    op_.output.say("note: no " + companion(from_, "JOB") + " or " + companion(from_, "SUM") + " beside " + from_ +
                   ": the section's checksum is not checked");
  }
  return std::nullopt;
}

// The to-file as it is and the section's private copy checked; for a
// checked section, whether it is the next one the to-file takes.
std::optional<int> Join::check_section_and_order() {
  if (Status examined = read_to_file_before(); !examined.ok()) return refuse(examined.why());
  if (Status check = copy_and_check_section(); !check.ok()) return refuse_unless_interrupted(check);
  if (!checked_) return std::nullopt;
  Order order = Order::kJoin;
  if (Status check = check_order(&order); !check.ok()) return refuse_unless_interrupted(check);
  if (order == Order::kAlreadyRebuilt) {
    op_.output.say(shown_name(names_.from) + " is section " + std::to_string(job_.this_section) + " of " +
                   std::to_string(job_.sections.size()) + " of " + fw::visible_text(job_.file_name) + ", but " + to() +
                   " already holds the whole rebuilt file; nothing comes next. Nothing was joined.");
    return kDone;
  }
  if (order == Order::kCutBackPadding)
    return finish_rebuilt(to() + " held every section of " + fw::visible_text(job_.file_name) +
                          " and the padding of the last, from a join that ended before its cut: cut back to " +
                          std::to_string(job_.size) + " bytes");
  return std::nullopt;
}

// Progress of the join drawn on a timer, only where someone sees it: the
// bytes the to-file has grown by.
Tick Join::progress_of_join(int64_t before, int64_t adding) {
  if (!op_.output.terminal()) return {};
  return [this, before, adding, what = "Joining " + shown_name(names_.from) + " onto " + to()] {
    // A size the host cannot tell draws no progress.
    int64_t now = 0;
    if (bool there = false; files_.find(names_.to, &there, &now).ok() && there)
      op_.output.progress(what, now - before, adding);
  };
}

// Runs section-join on the private copy. The join is whole when the
// to-file is what it held and exactly the records checked: its size, and
// those records read back from it.
Status Join::join_records(int64_t before, int64_t adding) {
  // What was read back of the held sections stands only for the to-file
  // they were read from, unchanged until section-join opens it.
  if (FileFacts now;
      held_.known && held_.end > 0 && !(host_.facts(names_.to, &now).ok() && now.unchanged_since(held_.facts)))
    held_.known = false;
  int status = 0;
  fw::FsStatus started =
      host_.children().run(host_.children().suite_program("section-join"), {"INFILE1=" + copy_, "INFILE2=" + names_.to},
                           ChildStreams::kNullDevice, progress_of_join(before, adding), false, &status);
  op_.output.end_progress();
  if (!started.ok()) return Status::failure("section-join could not be started: " + describe(started));
  if (status != 0) return Status::failure("section-join ended with exit status " + std::to_string(status));
  int64_t after = 0;
  bool there_after = false;
  if (Status examined = files_.find(names_.to, &there_after, &after); !examined.ok()) return examined;
  if (!there_after || after - before != adding)
    return Status::failure("section-join added " + std::to_string(after - before) + " bytes, not " +
                           std::to_string(adding));
  std::string added_hex;
  if (Status read = read_back_joined(before, adding, &added_hex); !read.ok())
    return Status::failure("the joined records cannot be read back: " + read.why());
  if (added_hex != joined_hex_) return Status::failure("the joined records read back differ from the section's");
  return {};
}

// Says what was joined; the record of the joins keeps the to-file for the
// next join, and after the last section the rebuilt file is finished.
int Join::report_joined(int64_t adding) {
  const int n = has_job_ ? job_.this_section : 0;
  const int count = has_job_ ? static_cast<int>(job_.sections.size()) : 0;
  std::string line = shown_name(names_.from) + " joined onto " + to() + ", " + std::to_string(adding) + " bytes";
  if (has_job_) line += " (section " + std::to_string(n) + " of " + std::to_string(count) + ")";
  op_.output.say(line);
  if (!checked_ || n != count) {
    if (checked_ && held_.known)
      record_.checked(job_, held_.facts);
    else
      record_.forget();
    return kDone;
  }
  // The last section: its padding goes, and the result must be the file.
  return finish_rebuilt("");
}

int Join::run() {
  if (std::optional<int> ended = take_request()) return *ended;
  if (std::optional<int> ended = hold_to_file_folder()) return *ended;
  if (std::optional<int> ended = find_from_file()) return *ended;
  if (std::optional<int> ended = choose_checks()) return *ended;
  if (std::optional<int> ended = check_section_and_order()) return *ended;
  const int64_t adding = records_ * kRecordBytes;
  const int64_t before = before_.size - (before_.mark_overwritten ? 1 : 0);
  if (Status joined = join_records(before, adding); !joined.ok()) {
    record_.forget();
    Status undone = undo_join();
    const std::string put_back = before_.existed ? " is as it was before" : " is not there, as before";
    return stop(joined.why() + "; " + (undone.ok() ? to() + put_back : undone.why()));
  }
  return report_joined(adding);
}

}  // namespace

int join_section_file(DriveHost& host, Operator& op, std::string_view argument) {
  return join_section_file(host, op, argument, nullptr);
}

int join_section_file(DriveHost& host, Operator& op, std::string_view argument, CheckedToFile* checked,
                      const char* speaker) {
  FilesToJoin names;
  if (Status parsed = parse_combine_argument(argument, &names); !parsed.ok())
    return refuse_argument(op, speaker, argument, parsed.why());
  return join_files(host, op, names, checked, speaker);
}

int join_files(DriveHost& host, Operator& op, const FilesToJoin& files, CheckedToFile* checked, const char* speaker,
               const CheckedCopy* handed) {
  return Join(host, op, files, checked, speaker, handed).run();
}

}  // namespace procedures
