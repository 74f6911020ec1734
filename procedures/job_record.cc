/*
 * Turns a job record into text and reads it back, both in one fixed line order, so a line added to
 * one side has to be added at the same place in the other. Reading splits the text into views of
 * its lines, and the small helpers cut words off the front of such a view, so what is left in it
 * shows whether the line held more than expected. Fields are stored while the reading goes on, and
 * the sizes are compared with each other only once every line has been read.
 */
#include "procedures/job_record.h"

#include <algorithm>
#include <charconv>

#include "procedures/recovery_code.h"

namespace procedures {

namespace {

constexpr std::string_view kHeading = "DISKETTE SECTIONS JOB 1";
constexpr std::string_view kRecoveryHeading = "DISKETTE SECTIONS JOB 2";

// Takes the text up to the first blank and drops that one blank from the line. Two blanks in a row
// therefore give an empty word at the next call, which is false. Without a blank the whole line is
// the word and the line becomes empty.
bool take_word(std::string_view* line, std::string_view* word) {
  size_t blank = line->find(' ');
  *word = line->substr(0, blank);
  *line = blank == std::string_view::npos ? std::string_view() : line->substr(blank + 1);
  return !word->empty();
}

// The conversion has to use up the whole word: "1107500x" stops at the x and is refused, as is a
// number too large for 64 bits. from_chars accepts a minus sign, hence the separate test for
// negative values.
bool take_number(std::string_view* line, int64_t* value) {
  std::string_view word;
  if (!take_word(line, &word)) return false;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *value);
  return error == std::errc() && end == word.data() + word.size() && *value >= 0;
}

// Callers pass the whole rest of a line, so the length of 64 also refuses anything after the
// checksum. Capital hex digits are refused.
bool checksum_word(std::string_view word) {
  if (word.size() != 64) return false;
  for (char c : word)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string section_file(int n, const char* extension) { return "FILSEC" + std::to_string(n) + "." + extension; }

std::string recovery_file(int r, const char* extension) { return "FILREC" + std::to_string(r) + "." + extension; }

std::string format_job_record(const JobRecord& job) {
  // The count decides the form, not the kind of diskette: the data diskettes of a job with
  // recovery blocks get the second heading and the RECOVERY line too.
  const bool recovery = job.recovery_count > 0;
  std::string text(recovery ? kRecoveryHeading : kHeading);
  text += "\nFILE " + job.file_name;
  text += "\nSIZE " + std::to_string(job.size);
  text += "\nCHECKSUM " + job.checksum;
  text += "\nSECTIONS " + std::to_string(job.sections.size());
  if (recovery) text += "\nRECOVERY " + std::to_string(job.recovery_count) + " " + kRecoveryCode;
  if (job.this_recovery > 0)
    text += "\nTHIS R" + std::to_string(job.this_recovery);
  else
    text += "\nTHIS " + std::to_string(job.this_section);
  // Sections are numbered by their place in the vector, so its order is the order of the record.
  for (size_t i = 0; i < job.sections.size(); ++i)
    text += "\nSECTION " + std::to_string(i + 1) + " " + std::to_string(job.sections[i].size) + " " +
            job.sections[i].checksum;
  if (job.this_recovery > 0)
    text += "\nBLOCK " + std::to_string(job.this_recovery) + " " + std::to_string(job.recovery_block.size) + " " +
            job.recovery_block.checksum;
  // The lines above each begin with their LF, so the last one still needs its own;
  // parse_job_record refuses a text without it.
  return text + "\n";
}

namespace {

// "SECTION n SIZE CHECKSUM" or "BLOCK r SIZE CHECKSUM", numbered `number`.
bool parse_entry(std::string_view line, std::string_view keyword, int64_t number, SectionEntry* entry) {
  std::string_view word;
  int64_t given = 0;
  // Each call moves the line on, so these tests have to stay in this order. Comparing the given
  // number with the expected one refuses repeated, missing and swapped entries.
  if (!take_word(&line, &word) || word != keyword || !take_number(&line, &given) || given != number ||
      !take_number(&line, &entry->size) || !checksum_word(line))
    return false;
  // A size out of range ends the reading before any sum is taken: the
  // record comes from a diskette, whatever wrote it.
  if (entry->size > kLargestSection || entry->size % kRecordBytes != 0) return false;
  entry->checksum = std::string(line);
  return true;
}

// "THIS n", or "THIS Rr" in a record of the second form.
bool parse_this(std::string_view line, bool recovery, JobRecord* job) {
  std::string_view word;
  if (!take_word(&line, &word) || word != "THIS") return false;
  // In the first form an R stays in the line and fails as a number.
  const bool of_recovery = recovery && !line.empty() && line[0] == 'R';
  if (of_recovery) line.remove_prefix(1);
  int64_t self = 0;
  // This bound makes the cast to int fit; whether the job has that many sections or recovery
  // diskettes is tested by parse_job_record, which knows both counts.
  if (!take_number(&line, &self) || !line.empty() || self < 1 || self > kMostSections) return false;
  (of_recovery ? job->this_recovery : job->this_section) = static_cast<int>(self);
  return true;
}

// "RECOVERY m CODE" of a record of the second form.
bool parse_recovery(std::string_view line, JobRecord* job) {
  std::string_view word;
  int64_t count = 0;
  if (!take_word(&line, &word) || word != "RECOVERY" || !take_number(&line, &count) || line != kRecoveryCode)
    return false;
  if (count < 1 || count > kMostRecoveryBlocks) return false;
  job->recovery_count = static_cast<int>(count);
  return true;
}

}  // namespace

// The job is cleared first and may be partly filled when the result is false, so its fields count
// only after true.
bool parse_job_record(std::string_view text, JobRecord* job) {
  *job = JobRecord{};
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;  // every line ends in LF
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  // Seven lines are the least a record can have: five up to SECTIONS, THIS and one section. This
  // makes the fixed indexes below valid.
  if (lines.size() < 7 || (lines[0] != kHeading && lines[0] != kRecoveryHeading)) return false;
  const bool recovery = lines[0] == kRecoveryHeading;
  std::string_view word;
  std::string_view line = lines[1];
  if (!take_word(&line, &word) || word != "FILE" || line.empty()) return false;
  job->file_name = std::string(line);
  line = lines[2];
  if (!take_word(&line, &word) || word != "SIZE" || !take_number(&line, &job->size) || !line.empty()) return false;
  line = lines[3];
  if (!take_word(&line, &word) || word != "CHECKSUM" || !checksum_word(line)) return false;
  job->checksum = std::string(line);
  int64_t count = 0;
  line = lines[4];
  if (!take_word(&line, &word) || word != "SECTIONS" || !take_number(&line, &count) || !line.empty()) return false;
  size_t next = 5;
  if (recovery && !parse_recovery(lines[next++], job)) return false;
  if (next >= lines.size() || !parse_this(lines[next++], recovery, job)) return false;
  // The count has to be in range before it is used to reckon lines and to run the loop.
  if (count < 1 || count > kMostSections || job->this_section > count || job->this_recovery > job->recovery_count)
    return false;
  const size_t block_lines = job->this_recovery > 0 ? 1 : 0;
  // An exact match keeps the indexes below inside the vector and refuses surplus lines. Recovery
  // diskette 2 of a job of two sections has 7 + 2 + 1 = 10 lines.
  if (lines.size() != next + static_cast<size_t>(count) + block_lines) return false;
  int64_t longest = 0;
  for (int64_t i = 0; i < count; ++i) {
    SectionEntry entry;
    if (!parse_entry(lines[next++], "SECTION", i + 1, &entry)) return false;
    longest = std::max(longest, entry.size);
    job->sections.push_back(entry);
  }
  // A recovery block is as long as the longest section, the shorter ones
  // counting as padded with zero bytes.
  if (block_lines > 0 && (!parse_entry(lines[next], "BLOCK", job->this_recovery, &job->recovery_block) ||
                          job->recovery_block.size != longest))
    return false;
  // The sections hold the file and at most the padding of its last record.
  int64_t sections_size = 0;
  // This sum cannot overflow, as the number of sections and the size of each were bounded above.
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
