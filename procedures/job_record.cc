#include "procedures/job_record.h"

#include <algorithm>
#include <charconv>

namespace procedures {

namespace {

constexpr std::string_view kHeading = "DISKETTE SECTIONS JOB 1";

bool take_word(std::string_view* line, std::string_view* word) {
  size_t blank = line->find(' ');
  *word = line->substr(0, blank);
  *line = blank == std::string_view::npos ? std::string_view() : line->substr(blank + 1);
  return !word->empty();
}

bool take_number(std::string_view* line, int64_t* value) {
  std::string_view word;
  if (!take_word(line, &word)) return false;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *value);
  return error == std::errc() && end == word.data() + word.size() && *value >= 0;
}

bool checksum_word(std::string_view word) {
  if (word.size() != 64) return false;
  for (char c : word)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string section_file(int n, const char* extension) { return "FILSEC" + std::to_string(n) + "." + extension; }

std::string format_job_record(const JobRecord& job) {
  std::string text(kHeading);
  text += "\nFILE " + job.file_name;
  text += "\nSIZE " + std::to_string(job.size);
  text += "\nCHECKSUM " + job.checksum;
  text += "\nSECTIONS " + std::to_string(job.sections.size());
  text += "\nTHIS " + std::to_string(job.this_section);
  for (size_t i = 0; i < job.sections.size(); ++i)
    text += "\nSECTION " + std::to_string(i + 1) + " " + std::to_string(job.sections[i].size) + " " +
            job.sections[i].checksum;
  return text + "\n";
}

bool parse_job_record(std::string_view text, JobRecord* job) {
  *job = JobRecord{};
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;  // every line ends in LF
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (lines.size() < 7 || lines[0] != kHeading) return false;
  std::string_view word;
  std::string_view line = lines[1];
  if (!take_word(&line, &word) || word != "FILE" || line.empty()) return false;
  job->file_name = std::string(line);
  line = lines[2];
  if (!take_word(&line, &word) || word != "SIZE" || !take_number(&line, &job->size) || !line.empty()) return false;
  line = lines[3];
  if (!take_word(&line, &word) || word != "CHECKSUM" || !checksum_word(line)) return false;
  job->checksum = std::string(line);
  int64_t count = 0, self = 0;
  line = lines[4];
  if (!take_word(&line, &word) || word != "SECTIONS" || !take_number(&line, &count) || !line.empty()) return false;
  line = lines[5];
  if (!take_word(&line, &word) || word != "THIS" || !take_number(&line, &self) || !line.empty()) return false;
  if (count < 1 || count > kMostSections || self < 1 || self > count) return false;
  if (lines.size() != static_cast<size_t>(6 + count)) return false;
  job->this_section = static_cast<int>(self);
  for (int64_t i = 0; i < count; ++i) {
    line = lines[6 + i];
    int64_t number = 0;
    SectionEntry entry;
    if (!take_word(&line, &word) || word != "SECTION" || !take_number(&line, &number) || number != i + 1 ||
        !take_number(&line, &entry.size) || !checksum_word(line))
      return false;
    // A size out of range ends the reading before any sum is taken: the
    // record comes from a diskette, whatever wrote it.
    if (entry.size > kLargestSection || entry.size % kRecordBytes != 0) return false;
    entry.checksum = std::string(line);
    job->sections.push_back(entry);
  }
  // The sections hold the file and at most the padding of its last record.
  int64_t sections_size = 0;
  for (const SectionEntry& entry : job->sections) sections_size += entry.size;
  return job->size <= kLargestDivided && job->size <= sections_size && sections_size - job->size < kRecordBytes;
}

std::string too_large_to_divide(const std::string& file_name, int64_t size) {
  const int64_t over = size - kLargestDivided;
  return file_name + " is " + std::to_string(size) + " bytes: " + std::to_string(over) +
         (over == 1 ? " byte" : " bytes") + " more than six sections hold (" + std::to_string(kLargestDivided) +
         " bytes); nothing was divided";
}

}  // namespace procedures
