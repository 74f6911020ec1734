#include "procedures/diskette_contents.h"

#include <cstdio>

#include "procedures/checksum.h"
#include "procedures/files.h"

namespace procedures {

namespace {

// Six sections take about 600 bytes; anything larger is no job record.
constexpr int64_t kLargestJobRecord = 4096;

std::string on_a(int n, const char* extension) { return "A:\\" + section_file(n, extension); }

// The facts of a regular file (a folder, FIFO or device is none); the join
// itself refuses a link where a section should be.
bool regular_file(Host& host, const std::string& dos_path, FileFacts* facts) {
  return host.facts(dos_path, facts).ok() && facts->regular;
}

bool read_record(Host& host, int n, JobRecord* record) {
  FileFacts facts;
  if (!regular_file(host, on_a(n, "JOB"), &facts) || facts.size > kLargestJobRecord) return false;
  Files files(host);
  std::string text;
  return files.read_text(on_a(n, "JOB"), &text).ok() && parse_job_record(text, record) && record->this_section == n;
}

}  // namespace

DisketteContent diskette_content(Host& host, int section) {
  DisketteContent content;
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

bool same_job(const JobRecord& a, const JobRecord& b) {
  return a.file_name == b.file_name && a.size == b.size && a.checksum == b.checksum && a.sections == b.sections;
}

std::string what_it_holds(const DisketteContent& content, const JobRecord& job) {
  if (!content.has_section) return "this diskette holds no section";
  if (!same_job(content.record, job))
    return "this diskette holds a section of another job (" + visible_text(content.record.file_name) + ")";
  return "this diskette holds section " + std::to_string(content.record.this_section) + " of " +
         std::to_string(job.sections.size()) + " of " + visible_text(job.file_name);
}

Status check_section_on_a(Host& host, const JobRecord& job, int n) {
  const SectionEntry& section = job.sections.at(static_cast<size_t>(n - 1));
  const std::string dat = on_a(n, "DAT"), sum = on_a(n, "SUM");
  FileFacts facts;
  if (!regular_file(host, dat, &facts)) return Status::failure(section_file(n) + " is missing");
  if (facts.size != section.size)
    return Status::failure(section_file(n) + " is " + std::to_string(facts.size) + " bytes, its job record says " +
                           std::to_string(section.size));
  Files files(host);
  std::string hex;
  int64_t size = 0;
  if (Status read = files.checksum_from_medium(dat, &hex, &size); !read.ok()) return read;
  if (hex != section.checksum || size != section.size)
    return Status::failure(section_file(n) + " is damaged: its checksum differs from its job record's");
  if (host.facts(sum, &facts).ok()) {
    std::string text, listed, name;
    if (!facts.regular || facts.size > kLargestJobRecord || !files.read_text(sum, &text).ok() ||
        !parse_checksum_line(text, &listed, &name))
      return Status::failure(section_file(n, "SUM") + " is not a checksum file");
    if (listed != section.checksum)
      return Status::failure(section_file(n, "SUM") + " gives another checksum than the job record");
  }
  return {};
}

std::string visible_text(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      shown += escape;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

}  // namespace procedures
