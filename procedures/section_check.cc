/*
 * Looks at files on a diskette through the host and opens one only after its facts have passed.
 * Both readers take the same path: examine_foreign() on the name, a bounded read, then a parse. An
 * absent file comes back as success with *present false, so a caller has to test the status and
 * the flag. what_diskette_holds() tries the job record of each section number in turn and makes
 * one line for the operator of what it finds.
 */
#include "procedures/section_check.h"

#include "framework/console/visible_text.h"
#include "procedures/checksum.h"
#include "procedures/diskette.h"

namespace procedures {

// *present is cleared first and set only at the end, so a refusal leaves it false and *size
// untouched.
Status examine_foreign(DriveHost& host, const std::string& dos_path, int64_t most, bool* present, int64_t* size) {
  *present = false;
  FileFacts facts;
  if (fw::FsStatus status = host.name_facts(dos_path, &facts); !status.ok()) {
    if (status.error == fw::dos::kFileNotFound || status.error == fw::dos::kPathNotFound) return {};
    return Status::failure("cannot examine " + dos_path + ": " + describe(status));
  }
  if (facts.link) return Status::failure(dos_path + " is a symbolic link, not a file of the diskette: refused unread");
  if (!facts.regular)
    return Status::failure(dos_path + " is " + (facts.folder ? "a folder" : "a FIFO, socket or device") +
                           ", not a file: refused unread");
  // The limit itself is allowed: with kLargestJobRecord, 16384 bytes pass and 16385 are refused.
  if (facts.size > most)
    return Status::failure(dos_path + " is " + std::to_string(facts.size) + " bytes, more than such a file can be (" +
                           std::to_string(most) + "): refused unread");
  *present = true;
  *size = facts.size;
  return {};
}

Status read_job_record(DriveHost& host, DosFiles& files, const std::string& dos_path, bool* present, JobRecord* job,
                       const Wording& wording) {
  int64_t size = 0;
  if (Status examined = examine_foreign(host, dos_path, kLargestJobRecord, present, &size); !examined.ok() || !*present)
    return examined;
  std::string text;
  if (Status read = files.read_at_most(dos_path, kLargestJobRecord, &text); !read.ok()) return read;
  // *present is already true here, so a record that does not parse is told apart from a missing
  // one by the failed status.
  if (!parse_job_record(text, job)) return Status::failure(dos_path + " is not a " + wording.record());
  return {};
}

Status read_checksum_file(DriveHost& host, DosFiles& files, const std::string& dos_path, bool* present,
                          std::string* hex, std::string* listed_name) {
  int64_t size = 0;
  if (Status examined = examine_foreign(host, dos_path, kLargestChecksumFile, present, &size);
      !examined.ok() || !*present)
    return examined;
  std::string text;
  if (Status read = files.read_at_most(dos_path, kLargestChecksumFile, &text); !read.ok()) return read;
  if (!parse_checksum_line(text, hex, listed_name)) return Status::failure(dos_path + " is not a checksum file");
  return {};
}

// The section number and the recovery part are left out, so the records of sections 2 and 5 of one
// job compare equal.
bool same_job(const JobRecord& a, const JobRecord& b) {
  return a.file_name == b.file_name && a.size == b.size && a.checksum == b.checksum && a.sections == b.sections;
}

std::string what_diskette_holds(DriveHost& host, const JobRecord* expected) {
  DosFiles files(host);
  const std::string drive = std::string(kDriveA) + "\\";
  const JobRecord* other = nullptr;
  JobRecord found, first_other;
  for (int n = 1; n <= kMostSections; ++n) {
    bool present = false, section_present = false;
    int64_t size = 0;
    // A record that is refused or does not parse is passed over like an absent one, so that a
    // later number can still be found.
    if (!read_job_record(host, files, drive + section_file(n, "JOB"), &present, &found).ok() || !present) continue;
    // A job record without its section is what a divide leaves before the
    // section is whole: no section of any job.
    if (!examine_foreign(host, drive + section_file(n), kLargestSection, &section_present, &size).ok() ||
        !section_present || found.this_section != n)
      continue;
    // A match ends the search at once, even after another job's section: with that at 1 and the
    // expected job's at 2, the line names section 2.
    if (!expected || same_job(found, *expected))
      return "this diskette holds section " + std::to_string(n) + " of " + std::to_string(found.sections.size()) +
             " of " + fw::visible_text(found.file_name);
    if (!other) {
      // Copied, because the next turn reads into `found` again; only the lowest-numbered other
      // section is kept.
      first_other = found;
      other = &first_other;
    }
  }
  // Reached with `other` set only when a job was expected, since without one the first whole
  // section has already returned.
  if (other) return "this diskette holds a section of another job (" + fw::visible_text(other->file_name) + ")";
  return "this diskette holds no section";
}

}  // namespace procedures
