// SYSDV2, SYSDV3 and SYSDV5: divide a file with section-split and put each
// section on a diskette of its own in drive A:, every one read back before
// it counts as written.
#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "procedures/arguments.h"
#include "procedures/checksum.h"
#include "procedures/diskette.h"
#include "procedures/files.h"
#include "procedures/job_record.h"
#include "procedures/procedures.h"
#include "procedures/recovery_blocks.h"
#include "procedures/recovery_code.h"

namespace procedures {

namespace {

// The copy of a file that is not a whole number of records, padded with
// zero bytes to the next one, so that section-split divides all of it.
constexpr char kPaddedCopy[] = "SPLITPAD.DAT";

// The words of the divide's lines: a job's operator knows the padded copy,
// which the job keeps in its private folder, by what it is.
Wording divide_wording(Wording wording) {
  if (wording.for_job) wording.name_file(kPaddedCopy, "the padded copy");
  return wording;
}

// The files of a diskette, in the order they are put in place: the job
// record last, so that a diskette without its job record holds no section
// of any job. Each is written under its temporary name and read back from
// the medium before it gets its own; a temporary name is never a section's.
struct DisketteFile {
  const char* extension;
  const char* temporary;
};
constexpr DisketteFile kDisketteFiles[] = {{"DAT", "TMD"}, {"SUM", "TMS"}, {"JOB", "TMJ"}};

// A job record or checksum file larger than this is none of ours (a job
// record of six sections takes under 1,024 bytes).
constexpr int64_t kLargestJobRecord = 4096;

// The files of diskettes first to last, where the diskettes after the
// job's `sections` are its recovery diskettes: "FILSEC5.DAT, FILSEC6.DAT
// and FILREC1.DAT".
std::string files_named(int first, int last, int sections) {
  std::vector<std::string> items;
  auto add = [&items](int from, int to, std::string (*name)(int, const char*)) {
    if (from > to) return;
    if (to - from >= 2) {
      items.push_back(name(from, "DAT") + " to " + name(to, "DAT"));
      return;
    }
    for (int n = from; n <= to; ++n) items.push_back(name(n, "DAT"));
  };
  add(first, std::min(last, sections), section_file);
  add(std::max(first, sections + 1) - sections, last - sections, recovery_file);
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

std::string bytes(int64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// A write to the diskette that its free space let through, or that went
// ahead because the medium tells no size, refused with EPERM (fusefat on a
// full image) or EFBIG: the medium is full, whatever it says.
Status full_when_refused(Status written) {
  if (written.host_error() != EPERM && written.host_error() != EFBIG) return written;
  return Status::failure(written.why() + "; the diskette in drive A: is probably full");
}

// "sections 1 to 5 of 1106944 bytes each, section 6 of 4465152 bytes": one
// line of an 80-column terminal after "6 diskettes: ".
std::string section_sizes(const std::vector<int64_t>& sizes) {
  std::string text;
  for (size_t first = 0; first < sizes.size();) {
    size_t last = first;
    while (last + 1 < sizes.size() && sizes[last + 1] == sizes[first]) ++last;
    if (!text.empty()) text += ", ";
    if (last == first)
      text += "section " + std::to_string(first + 1);
    else
      text +=
          "sections " + std::to_string(first + 1) + (last == first + 1 ? " and " : " to ") + std::to_string(last + 1);
    text += " of " + bytes(sizes[first]) + (last > first ? " each" : "");
    first = last + 1;
  }
  return text;
}

class Divide {
 public:
  Divide(DriveHost& host, Operator& op, const char* procedure, const FileToDivide& file)
      : host_(host),
        op_(op),
        procedure_(procedure),
        file_(file),
        type_(drive_type(file.drive_type)),
        wording_(divide_wording(op.output.wording())),
        files_(host, wording_) {}

  int run();

 private:
  // The steps of run(), in order; those of std::optional end the divide
  // with their exit status or let it go on (nothing).
  std::optional<int> check_drive_a();
  std::optional<int> check_request(int64_t* size);
  Status take_checksum(int64_t size);
  Status make_sections();
  std::optional<int> tell_sections(int64_t size);
  int write_diskettes();

  enum class Outcome { kWritten, kStopped, kInterrupted };
  // What a diskette already holds of this job.
  enum class Found { kNothing, kThisSection, kOtherSection };

  // A file as the operator knows it.
  std::string named(const std::string& dos_path) const { return wording_.file(dos_path); }
  // Where the padded copy is, for the one who can find it: a job keeps it
  // in its private folder.
  std::string where_padded() const { return wording_.for_job ? "" : std::string(" (") + kPaddedCopy + ")"; }
  int refuse(const std::string& why) { return end_saying(op_, procedure_, why, kRefused); }
  int stop(const std::string& why) { return end_saying(op_, procedure_, why, kStopped); }
  Status hold(const char* dos_folder, const std::string& held_by, std::unique_ptr<FolderHold>* hold);
  Status check_file_to_divide(int64_t* size);
  Status check_sections_fit(int64_t size);
  Status split();
  Status read_sections();
  Outcome put_on_diskette(int n);
  int stopped_at(int n, Outcome outcome, int only);
  // Fails when the host cannot tell what the diskette holds.
  Status examine_diskette(int n, Found* found, int* other);
  // Succeeds when FILSECn.DAT and its companions are on the diskette and read back.
  Status write_and_verify(int n);
  Status write_checked(int n, const DisketteFile& file, const std::string& text);
  Status put_in_place(int n);
  // Removes the temporary files of this job's sections from the diskette;
  // one that cannot be removed is said.
  void remove_temporaries();
  // Asks whether an existing section file is overwritten; false at the end
  // of the input.
  bool ask_overwrite(const std::string& dos_path, int64_t size, bool* overwrite);
  // Diskettes 1 to sections() hold the sections, those after them the
  // recovery blocks: diskette sections() + r is recovery diskette r.
  int sections() const { return static_cast<int>(job_.sections.size()); }
  int diskettes() const { return sections() + job_.recovery_count; }
  bool of_recovery(int n) const { return n > sections(); }
  std::string file_of(int n, const char* extension = "DAT") const {
    return of_recovery(n) ? recovery_file(n - sections(), extension) : section_file(n, extension);
  }
  std::string on_a(int n, const char* extension) const { return "A:\\" + file_of(n, extension); }
  const SectionEntry& entry_of(int n) const {
    return of_recovery(n) ? blocks_[n - sections() - 1] : job_.sections[n - 1];
  }
  // "diskette 2", "recovery diskette 1"
  std::string diskette_named(int n) const {
    return of_recovery(n) ? "recovery diskette " + std::to_string(n - sections()) : "diskette " + std::to_string(n);
  }
  std::string record_text(int n) const {
    JobRecord record = job_;
    record.this_section = of_recovery(n) ? 0 : n;
    if (of_recovery(n)) {
      record.this_recovery = n - sections();
      record.recovery_block = entry_of(n);
    }
    return format_job_record(record);
  }
  std::string sum_text(int n) const { return checksum_line(entry_of(n).checksum, file_of(n)); }
  Status make_blocks();
  Progress progress(const std::string& what, int64_t total) {
    return [this, what, total](int64_t done) { op_.output.progress(what, done, total); };
  }

  DriveHost& host_;
  Operator& op_;
  const char* procedure_;
  FileToDivide file_;
  const DriveType& type_;
  Wording wording_;  // before files_, which names files in its words
  DosFiles files_;
  JobRecord job_;
  std::vector<SectionEntry> blocks_;  // the recovery blocks, FILREC1.DAT...
  std::unique_ptr<FolderHold> work_hold_;
  std::string input_;              // what section-split divides: the file or its padded copy
  std::string step_;               // the step at work on a diskette, for an interruption: "writing FILSEC2.DAT to A:"
  bool diskette_changed_ = false;  // by the step at work
};

Status Divide::hold(const char* dos_folder, const std::string& held_by, std::unique_ptr<FolderHold>* hold) {
  fw::FsStatus status = host_.hold_folder(dos_folder, hold);
  if (status.ok()) return {};
  // The current directory is named as the operator knows it; drive A: by its folder.
  std::string where = "the current directory";
  if (std::string folder; std::string_view(dos_folder) != "." && host_.host_path(dos_folder, &folder).ok())
    where = folder;
  if (status.error == fw::dos::kSharingViolation)
    return Status::failure(held_by + (std::string_view(dos_folder) == "." ? "" : " (" + where + ")"));
  return Status::host_failure("cannot hold " + where + " against another divide", status);
}

Status Divide::check_file_to_divide(int64_t* size) {
  std::string host;
  if (Status mapped = files_.host_path(file_.dos_path, &host); !mapped.ok()) return mapped;
  bool there = false;
  if (Status examined = files_.find(file_.dos_path, &there, size); !examined.ok()) return examined;
  if (!there) return Status::failure(named(file_.dos_path) + " is not there (no such file)");
  // section-split empties its section files before it reads a record; the
  // file to divide must not be one of them, nor the padded copy.
  for (int n = -kMostRecoveryBlocks; n <= kMostSections; ++n) {
    std::string work = n == 0 ? kPaddedCopy : n < 0 ? recovery_file(-n) : section_file(n);
    if (files_.same_file(file_.dos_path, work))
      return Status::failure(named(file_.dos_path) + " is the work file " + named(work) +
                             " of the current directory; move it elsewhere first");
  }
  // Nor a file that a diskette gets in its place.
  for (int n = -kMostRecoveryBlocks; n <= kMostSections; ++n)
    for (const DisketteFile& file : kDisketteFiles)
      for (const char* extension : {file.extension, file.temporary})
        if (std::string on_a = "A:\\" + (n < 0 ? recovery_file(-n, extension) : section_file(n, extension));
            n != 0 && files_.same_file(file_.dos_path, on_a))
          return Status::failure(
              named(file_.dos_path) + " is " + on_a +
              ", a file that the divide writes on its diskettes; copy it elsewhere first; nothing was divided");
  if (*size > kLargestDivided) return Status::failure(too_large_to_divide(file_.file_name, *size));
  return {};
}

// A recovery block is as long as the longest section and its job record
// keeps within the same room as a section's: a file whose sections fit
// fits with its recovery diskettes.
Status Divide::check_sections_fit(int64_t size) {
  if (Status fits = sections_fit(host_, type_, size, wording_); !fits.ok()) return fits;
  return {};
}

Status Divide::split() {
  std::vector<std::string> arguments{"INFILE1=" + input_};
  // section-split reads the request that the front end left, but uses
  // nothing of it: without one, an empty file serves.
  int64_t ignored;
  bool given = false;
  if (Status examined = files_.find(kRequestFile, &given, &ignored); !examined.ok()) return examined;
  if (!given) arguments.push_back("DVPARM=NUL");
  int status = 0;
  if (fw::FsStatus started = host_.children().run(host_.children().suite_program("section-split"), arguments,
                                                  ChildStreams::kNullDevice, {}, false, &status);
      !started.ok())
    return Status::host_failure("section-split could not be started", started);
  if (status != 0)
    return Status::failure("section-split ended with exit status " + std::to_string(status) +
                           "; nothing was written to diskettes");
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
    bool left = false;
    if (Status examined = files_.find(name, &left, &entry.size); !examined.ok()) return examined;
    if (!left) return Status::failure("section-split left no " + name);
    // Its bytes up to the file's true size belong to the file rebuilt.
    if (Status read = files_.checksum_adding(name, job_.size - total, &rebuilt, &entry.checksum, &entry.size);
        !read.ok())
      return read;
    total += entry.size;
    if (entry.size > 0 || n == 1) sections.push_back(entry);
  }
  // The sections must give back the file, before anything goes to a diskette.
  // Their checksums recorded here are what every diskette is read back
  // against: a working section changed later (by another run) never counts
  // as written.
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

Status Divide::examine_diskette(int n, Found* found, int* other) {
  const int count = diskettes();
  const bool side_by_side = section_room(host_, type_).side_by_side;
  *found = Found::kNothing;
  // A file whose presence the host cannot tell fails the diskette: never
  // taken for none, nor for one that is not whole.
  bool there = false;
  int64_t size = 0;
  for (int m = 1; m <= count; ++m) {
    if (side_by_side && m != n) continue;
    std::string text;
    if (Status examined = files_.find(on_a(m, "JOB"), &there, &size); !examined.ok()) return examined;
    if (!there || size > kLargestJobRecord) continue;
    if (!files_.text_from_medium(on_a(m, "JOB"), &text).ok() || text != record_text(m)) continue;
    if (m != n) {
      *other = m;
      *found = Found::kOtherSection;
      return {};
    }
    // This job's record for this section: kept when the section and its
    // checksum file are whole as it records them.
    const SectionEntry& section = entry_of(n);
    std::string hex, sum;
    if (Status examined = files_.find(on_a(n, "DAT"), &there, &size); !examined.ok()) return examined;
    if (!there || size != section.size) return {};
    if (Status examined = files_.find(on_a(n, "SUM"), &there, &size); !examined.ok()) return examined;
    if (!there || size > kLargestJobRecord) return {};
    if (!files_.text_from_medium(on_a(n, "SUM"), &sum).ok() || sum != sum_text(n)) return {};
    if (!files_
             .checksum_from_medium(on_a(n, "DAT"), &hex, &size,
                                   progress("Checking " + file_of(n) + " on A:", section.size))
             .ok() ||
        hex != section.checksum || size != section.size)
      return {};
    *found = Found::kThisSection;
    return {};
  }
  return {};
}

void Divide::remove_temporaries() {
  std::string kept;
  fw::FsStatus why;
  for (int m = 1; m <= diskettes(); ++m)
    for (const DisketteFile& file : kDisketteFiles)
      if (fw::FsStatus removed = host_.remove(on_a(m, file.temporary));
          !removed.ok() && removed.error != fw::dos::kFileNotFound) {
        kept += (kept.empty() ? "" : ", ") + on_a(m, file.temporary);
        why = removed;
      }
  if (!kept.empty()) op_.output.complain("note: " + kept + " could not be removed: " + why.text());
}

Status Divide::write_checked(int n, const DisketteFile& file, const std::string& text) {
  const std::string temporary = on_a(n, file.temporary);
  step_ = "writing " + file_of(n, file.extension) + " to A:";
  if (Status written = files_.write_text(temporary, text, Sync::kLater); !written.ok())
    return full_when_refused(written);
  step_ = "reading back " + file_of(n, file.extension) + " from A:";
  std::string back;
  if (Status read = files_.text_from_medium(temporary, &back); !read.ok()) return read;
  if (back != text) return Status::failure(temporary + " read back differs from what was written");
  return {};
}

Status Divide::put_in_place(int n) {
  step_ = "putting " + file_of(n) + " in place on A:";
  for (const DisketteFile& file : kDisketteFiles)
    if (fw::FsStatus renamed = host_.rename(on_a(n, file.temporary), on_a(n, file.extension)); !renamed.ok())
      return Status::host_failure("cannot rename " + on_a(n, file.temporary) + " to " + on_a(n, file.extension),
                                  renamed);
  if (fw::FsStatus synced = host_.sync_folder(kDriveA); !synced.ok())
    return Status::host_failure("cannot sync the folder of drive A:", synced);
  return {};
}

Status Divide::write_and_verify(int n) {
  const SectionEntry& section = entry_of(n);
  const std::string name = file_of(n);
  const std::string job_text = record_text(n);
  const std::string checksum_text = sum_text(n);

  // Leftovers of a write broken off are never a section, and take room.
  remove_temporaries();
  SpaceNeeded space;
  space.new_bytes[0] = section.size;
  space.new_bytes[1] = static_cast<int64_t>(checksum_text.size());
  space.new_bytes[2] = static_cast<int64_t>(job_text.size());
  // The room of the files being replaced counts only where the host tells it.
  for (int i = 0; i < 3; ++i) {
    bool there = false;
    if (Status examined = files_.find(on_a(n, kDisketteFiles[i].extension), &there, &space.old_bytes[i]);
        !examined.ok())
      return examined;
    if (!there) space.old_bytes[i] = 0;
  }
  std::string note;
  if (Status room = check_drive_for_writing(host_, space, &note); !room.ok()) return room;
  if (!note.empty()) op_.output.say(note);

  // The old job record goes first: from then on the diskette holds no
  // section of its old job, whatever happens before the new one is in place.
  diskette_changed_ = true;
  for (const char* extension : {"JOB", "SUM", "DAT"}) {
    int64_t old = 0;
    bool there = false;
    if (Status examined = files_.find(on_a(n, extension), &there, &old); !examined.ok()) return examined;
    if (!there) continue;
    if (fw::FsStatus removed = host_.remove(on_a(n, extension)); !removed.ok())
      return Status::host_failure("cannot remove the old " + on_a(n, extension), removed);
  }

  const std::string temporary = on_a(n, kDisketteFiles[0].temporary);
  step_ = "writing " + name + " to A:";
  // The copy reads a working section of this run's own: what it fails
  // with is the diskette's.
  if (Status copied = files_.copy(name, temporary, section.size, progress("Writing " + name + " to A:", section.size),
                                  Sync::kLater);
      !copied.ok())
    return full_when_refused(copied);
  step_ = "reading back " + name + " from A:";
  std::string hex;
  int64_t size = 0;
  if (Status read = files_.checksum_from_medium(temporary, &hex, &size,
                                                progress("Reading back " + name + " from A:", section.size));
      !read.ok())
    return read;
  if (hex != section.checksum || size != section.size)
    return Status::failure("A:\\" + name + " read back differs from " +
                           (of_recovery(n) ? "the recovery block made" : "the section divided") + " (" + name +
                           " in the current directory changed since, or the medium failed)");
  if (Status written = write_checked(n, kDisketteFiles[1], checksum_text); !written.ok()) return written;
  if (Status written = write_checked(n, kDisketteFiles[2], job_text); !written.ok()) return written;
  return put_in_place(n);
}

Divide::Outcome Divide::put_on_diskette(int n) {
  const std::string name = file_of(n);
  const std::string prompt = of_recovery(n) ? "Insert recovery diskette " + std::to_string(n - sections()) + " of " +
                                                  std::to_string(job_.recovery_count) + " in drive A: and press Enter"
                                            : "Insert diskette " + std::to_string(n) + " of " +
                                                  std::to_string(sections()) + " in drive A: and press Enter";
  for (bool again = false;; again = true) {
    if (!wait_for_enter(op_, prompt, again)) return Outcome::kStopped;
    if (Status present = diskette_present(host_); !present.ok()) {
      op_.output.complain(present.why());
      continue;
    }
    // Held while this diskette is examined and written, and free while the
    // operator changes diskettes: a held folder could not be unmounted.
    std::unique_ptr<FolderHold> diskette_hold;
    if (Status held = hold(kDriveA, "drive A: is in use by another divide or join", &diskette_hold); !held.ok()) {
      op_.output.complain(name + " was not written: " + held.why());
      continue;
    }
    int other = 0;
    step_ = "checking what the diskette in drive A: holds";
    diskette_changed_ = false;
    Found found = Found::kNothing;
    Status looked = examine_diskette(n, &found, &other);
    if (host_.interrupted()) return Outcome::kInterrupted;
    if (!looked.ok()) {
      op_.output.complain(name + " was not written: " + looked.why());
      continue;
    }
    if (found == Found::kThisSection) {
      op_.output.say(diskette_named(n) + " already holds " + name + " of this job, checked; kept");
      return Outcome::kWritten;
    }
    if (found == Found::kOtherSection) {
      op_.output.complain("this is " + diskette_named(other) + " of this job; insert " + diskette_named(n));
      continue;
    }

    int64_t existing = 0;
    bool there = false;
    if (Status examined = files_.find(on_a(n, "DAT"), &there, &existing); !examined.ok()) {
      op_.output.complain(name + " was not written: " + examined.why());
      continue;
    }
    if (there) {
      bool overwrite = false;
      if (!ask_overwrite(on_a(n, "DAT"), existing, &overwrite)) return Outcome::kStopped;
      if (!overwrite) {
        op_.output.say("Then insert another diskette.");
        continue;
      }
    }
    if (std::string note = capacity_note(host_, type_); !note.empty()) op_.output.say(note);
    if (Status written = write_and_verify(n); !written.ok()) {
      // Whatever failed, nothing of this write stays to take the room of
      // the next try.
      if (host_.interrupted()) {
        remove_temporaries();
        return Outcome::kInterrupted;
      }
      op_.output.complain(name + " was not written: " + written.why());
      remove_temporaries();
      continue;
    }
    op_.output.say(name + " written to A: and verified, " + std::to_string(entry_of(n).size) + " bytes");
    return Outcome::kWritten;
  }
}

// Drive A: mapped, and not to the folder where the sections are made: they
// are made in the current directory and then copied to A: under the same
// names, so were A: this folder, each copy would empty the section it
// copies.
std::optional<int> Divide::check_drive_a() {
  const std::string drive_a = drive_a_folder(host_);
  if (drive_a.empty()) return refuse("drive A: is not mapped: set DOS_DRIVE_A to the folder of the diskette drive");
  if (files_.same_file(kDriveA, "."))
    return refuse("drive A: is the folder where the file is divided (DOS_DRIVE_A=" + drive_a +
                  "); map it to the diskette's folder, or divide from another folder; nothing was divided");
  return std::nullopt;
}

// The work files held for this run, and the file and the diskettes asked
// for fit for a divide: *size is the file's.
std::optional<int> Divide::check_request(int64_t* size) {
  // The work files are this run's alone until it ends: a second divide here
  // would rewrite the sections that this one puts on diskettes.
  if (Status held = hold(".", "another divide is at work in the current directory; nothing was changed", &work_hold_);
      !held.ok())
    return refuse(held.why());
  if (Status fits = check_file_to_divide(size); !fits.ok()) return refuse(fits.why());
  if (Status fits = check_sections_fit(*size); !fits.ok()) return refuse(fits.why());
  if (file_.only_recovery > file_.recovery)
    return refuse(file_.file_name + " is divided with " + std::to_string(file_.recovery) +
                  (file_.recovery == 1 ? " recovery diskette" : " recovery diskettes") + ", no recovery diskette " +
                  std::to_string(file_.only_recovery) + "; nothing was written");
  return std::nullopt;
}

// The whole file's checksum, for its job record; a file that is not a
// whole number of records is read into a padded copy, which section-split
// divides in its place.
Status Divide::take_checksum(int64_t size) {
  job_.file_name = file_.file_name;
  job_.size = size;
  input_ = file_.dos_path;
  if (size % kRecordBytes == 0)
    return files_.checksum(file_.dos_path, &job_.checksum, &job_.size, progress("Reading " + file_.file_name, size));
  // The file's checksum is taken in the read that makes the padded copy.
  // The copy is read by section-split alone and removed after it: never
  // synced.
  int64_t padded = (size / kRecordBytes + 1) * kRecordBytes;
  Sha256 sum;
  if (Status copied = files_.copy(file_.dos_path, kPaddedCopy, padded, progress("Reading " + file_.file_name, size),
                                  Sync::kLater, &sum);
      !copied.ok()) {
    files_.remove(kPaddedCopy);
    return copied;
  }
  job_.checksum = sum.hex();
  input_ = kPaddedCopy;
  op_.output.say(file_.file_name + " is not a whole number of 512-byte records: dividing a copy padded with " +
                 std::to_string(padded - size) + " zero bytes" + where_padded());
  return {};
}

// The section files made by section-split, the padded copy gone after it,
// each section read for its checksum, and the recovery blocks made.
Status Divide::make_sections() {
  Status divided = split();
  if (input_ == kPaddedCopy) {
    if (fw::FsStatus removed = host_.remove(kPaddedCopy); !removed.ok())
      op_.output.complain("note: " + named(kPaddedCopy) + " could not be removed: " + removed.text());
  }
  if (divided.ok()) divided = read_sections();
  if (divided.ok()) divided = make_blocks();
  return divided;
}

// Says how the file is divided; refuses a section asked for that the file
// does not have.
std::optional<int> Divide::tell_sections(int64_t size) {
  const int count = sections();
  std::vector<int64_t> sizes;
  for (const SectionEntry& section : job_.sections) sizes.push_back(section.size);
  op_.output.say(file_.file_name + ": " + std::to_string(size) + " bytes in " + std::to_string(count) +
                 (count == 1 ? " section" : " sections") + ", for drive type " + std::to_string(type_.number) + " (" +
                 type_.wording + ")");
  op_.output.say(std::to_string(count) + (count == 1 ? " diskette: " : " diskettes: ") + section_sizes(sizes));
  if (const int r = job_.recovery_count; r > 0)
    op_.output.say(std::to_string(r) + (r == 1 ? " recovery diskette: " : " recovery diskettes: ") +
                   files_named(count + 1, count + r, count) + " of " + bytes(blocks_[0].size) + (r > 1 ? " each" : ""));
  if (file_.only_section > count)
    return refuse(file_.file_name + " has " + std::to_string(count) + (count == 1 ? " section" : " sections") +
                  ", no section " + std::to_string(file_.only_section) + "; nothing was written");
  return std::nullopt;
}

// Each diskette in turn, or the one asked for alone.
int Divide::write_diskettes() {
  const int count = sections();
  const int only = file_.only_recovery != 0 ? count + file_.only_recovery : file_.only_section;
  const int last = diskettes();
  for (int n = 1; n <= last; ++n) {
    if (only != 0 && n != only) continue;
    if (Outcome outcome = put_on_diskette(n); outcome != Outcome::kWritten) return stopped_at(n, outcome, only);
  }
  if (only != 0)
    op_.output.say(file_of(only) + " of " + file_.file_name + " written to " + diskette_named(only) + " of " +
                   std::to_string(of_recovery(only) ? job_.recovery_count : count));
  else
    op_.output.say(
        file_.file_name + " divided onto " + std::to_string(count) + (count == 1 ? " diskette" : " diskettes") +
        (job_.recovery_count == 0   ? ""
         : job_.recovery_count == 1 ? " and 1 recovery diskette"
                                    : " and " + std::to_string(job_.recovery_count) + " recovery diskettes"));
  return kDone;
}

// Why the divide stopped at diskette n, and which diskettes are written.
int Divide::stopped_at(int n, Outcome outcome, int only) {
  const int count = sections();
  const int last = diskettes();
  // A run of one diskette tells of that one alone: the others' diskettes
  // were never in its drive.
  const bool alone = only != 0;
  std::string done = alone    ? ""
                     : n == 1 ? "no section is on a diskette; "
                     : n == 2 ? files_named(1, 1, count) + " is on its diskette; "
                              : files_named(1, n - 1, count) + " are on their diskettes; ";
  std::string left = alone ? file_of(n) + " is" : files_named(n, last, count) + (n == last ? " is" : " are");
  std::string why = outcome == Outcome::kInterrupted
                        ? "interrupted while " + step_ +
                              (diskette_changed_ ? " (nothing of " + file_of(n) + " is kept on the diskette)"
                                                 : " (the diskette was not changed)")
                        : "stopped";
  return stop(why + ": " + done + left + " not written" +
              (file_.private_work ? "" : " (the sections stay in the current directory)"));
}

int Divide::run() {
  if (std::optional<int> refused = check_drive_a()) return *refused;
  int64_t size = 0;
  if (std::optional<int> refused = check_request(&size)) return *refused;
  if (Status read = take_checksum(size); !read.ok()) return stop(read.why());
  if (Status made = make_sections(); !made.ok()) return stop(made.why());
  if (std::optional<int> refused = tell_sections(size)) return *refused;
  return write_diskettes();
}

Status Divide::make_blocks() {
  job_.recovery_count = file_.recovery;
  if (file_.recovery == 0) return {};
  int64_t longest = 0;
  for (const SectionEntry& section : job_.sections) longest = std::max(longest, section.size);
  return make_recovery_blocks(host_, job_.sections, file_.recovery, &blocks_,
                              progress("Making the recovery blocks of " + file_.file_name, longest));
}

int divide_with(DriveHost& host, Operator& op, const char* procedure, const Status& parsed, const FileToDivide& file,
                std::string_view argument) {
  if (!parsed.ok()) return refuse_argument(op, procedure, argument, parsed.why());
  // The file is the one section-split opens, whose command line is in
  // capitals; the operator's spelling stays for the messages.
  FileToDivide used = file;
  used.dos_path = in_capitals(file.dos_path);
  return Divide(host, op, procedure, used).run();
}

}  // namespace

int divide_file(DriveHost& host, Operator& op, const char* procedure, const FileToDivide& file) {
  return divide_with(host, op, procedure, Status(), file, "");
}

int divide_on_drive_type_1(DriveHost& host, Operator& op, std::string_view argument) {
  FileToDivide file;
  Status parsed = parse_name_argument(argument, 1, &file);
  return divide_with(host, op, "SYSDV3", parsed, file, argument);
}

int divide_on_drive_type_4(DriveHost& host, Operator& op, std::string_view argument) {
  FileToDivide file;
  Status parsed = parse_name_argument(argument, 4, &file);
  return divide_with(host, op, "SYSDV5", parsed, file, argument);
}

int divide_at_path(DriveHost& host, Operator& op, std::string_view argument) {
  FileToDivide file;
  Status parsed = parse_path_argument(argument, &file);
  return divide_with(host, op, "SYSDV2", parsed, file, argument);
}

}  // namespace procedures
