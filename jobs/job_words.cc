#include "jobs/job_words.h"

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
  for (const Phrase& phrase : kPhrases) replace_all(&line, phrase.procedures, phrase.operators);
  for (const auto& [dos_name, own_name] : names_) replace_all(&line, dos_name, own_name);
  return line;
}

}  // namespace jobs
