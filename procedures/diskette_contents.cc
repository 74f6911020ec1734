/*
 * Picks out one job record on the diskette in drive A: and checks a section file against such a
 * record. diskette_content() tries the wanted section's record first and then the others.
 * check_section_on_a() takes a job record from its caller and goes from the cheap test to the dear
 * one: presence, size, checksum of the data, then the checksum file. The first mismatch ends it.
 */
#include "procedures/diskette_contents.h"

#include "procedures/files.h"
#include "procedures/section_check.h"

namespace procedures {

namespace {

std::string on_a(int n, const char* extension) { return "A:\\" + section_file(n, extension); }

// A record counts only when the section number inside it matches its file name: a FILSEC2.JOB that
// says section 3 is treated like an absent or unreadable one.
bool read_record(DriveHost& host, int n, JobRecord* record) {
  DosFiles files(host);
  bool present = false;
  return read_job_record(host, files, on_a(n, "JOB"), &present, record).ok() && present && record->this_section == n;
}

}  // namespace

DisketteContent diskette_content(DriveHost& host, int section) {
  DisketteContent content;
  // A number outside 1 to kMostSections, such as 0, skips this try and takes whichever record the
  // scan below finds first.
  if (section >= 1 && section <= kMostSections && read_record(host, section, &content.record)) {
    content.has_section = true;
    return content;
  }
  for (int n = 1; n <= kMostSections; ++n)
    if (n != section && read_record(host, n, &content.record)) {
      content.has_section = true;
      return content;
    }
  return content;
}

Status check_section_on_a(DriveHost& host, const JobRecord& job, int n, const Wording& wording) {
  // at() throws when the job has no section n, so n must lie within 1 and the job's section count.
  const SectionEntry& section = job.sections.at(static_cast<size_t>(n - 1));
  bool present = false;
  int64_t size = 0;
  if (Status examined = examine_foreign(host, on_a(n, "DAT"), kLargestSection, &present, &size); !examined.ok())
    return examined;
  if (!present) return Status::failure(section_file(n) + " is missing");
  if (size != section.size)
    return Status::failure(section_file(n) + " is " + std::to_string(size) + " bytes, " + wording.record_says() + " " +
                           std::to_string(section.size));
  DosFiles files(host);
  std::string hex;
  // This read sets size again, so the test below covers the bytes read now, not just the size
  // found earlier.
  if (Status read = files.checksum_from_medium(on_a(n, "DAT"), &hex, &size); !read.ok()) return read;
  if (hex != section.checksum || size != section.size)
    return Status::failure(section_file(n) + " is damaged: its checksum differs from " + wording.own_record_checksum());
  std::string listed, name;
  if (Status read = read_checksum_file(host, files, on_a(n, "SUM"), &present, &listed, &name); !read.ok()) return read;
  // A missing checksum file passes; the name listed in it is not compared.
  if (present && listed != section.checksum)
    return Status::failure(section_file(n, "SUM") + " gives another checksum than " + wording.the_record());
  return {};
}

}  // namespace procedures
