#include "jobs/job_words.h"

#include "procedures/job_record.h"

namespace jobs {

namespace {

struct Phrase {
  const char* procedures;
  const char* operators;
};

// In this order: the longer phrases before the words they hold.
constexpr Phrase kPhrases[] = {
    // The padded copy is the job's own work file, in its private folder.
    {" (SPLITPAD.DAT)", ""},
    {"SPLITPAD.DAT", "the padded copy"},
    {"its checksum differs from its job record's", "its checksum differs from the one recorded on the diskette"},
    {"its job record says", "the section's checksum record says"},
    {"than the job record", "than the section's checksum record"},
    // What the job record is to the operator: the record of each section's
    // size and checksum that a diskette carries.
    {"job record", "checksum record"},
};

void replace_all(std::string* line, std::string_view from, std::string_view to) {
  for (size_t at = 0; (at = line->find(from, at)) != std::string::npos; at += to.size())
    line->replace(at, from.size(), to);
}

}  // namespace

void JobWords::name_file(std::string dos_name, std::string own_name) {
  if (!dos_name.empty() && dos_name != own_name) names_.emplace_back(std::move(dos_name), std::move(own_name));
}

std::string JobWords::operator()(std::string_view said) const {
  std::string line(said);
  for (int n = 1; n <= procedures::kMostSections; ++n)
    replace_all(&line, "the one in A:\\" + procedures::section_file(n, "JOB"), "the one recorded on the diskette");
  for (const Phrase& phrase : kPhrases) replace_all(&line, phrase.procedures, phrase.operators);
  for (const auto& [dos_name, own_name] : names_) replace_all(&line, dos_name, own_name);
  return line;
}

}  // namespace jobs
