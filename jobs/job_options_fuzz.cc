// Any command line (the input's NUL-separated words) for divide-job and
// combine-job: refused with a message, or an option set that holds
// together, each value of it taken from the words given, and that the
// same parser reads back from its plainest spelling. The same words
// always give the same answer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_options.h"

namespace {

using jobs::CombineOptions;
using jobs::DivideOptions;

void require(bool holds) {
  if (!holds) std::abort();
}

bool same(const DivideOptions& a, const DivideOptions& b) {
  return a.form == b.form && a.file == b.file && a.drive_type == b.drive_type && a.only_section == b.only_section &&
         a.verbose == b.verbose && a.recovery == b.recovery && a.only_recovery == b.only_recovery && a.help == b.help &&
         a.version == b.version && a.assignments == b.assignments;
}

bool same(const CombineOptions& a, const CombineOptions& b) {
  return a.mode == b.mode && a.to == b.to && a.verbose == b.verbose && a.help == b.help && a.version == b.version &&
         a.assignments == b.assignments;
}

bool ends_with(const std::string& word, const std::string& end) {
  return word.size() >= end.size() && word.compare(word.size() - end.size(), end.size(), end) == 0;
}

// Some word ends with `end`: where a number or a name given as an option's
// value came from, however the option is spelt.
bool given_as_ending(const std::vector<std::string>& words, const std::string& end) {
  for (const std::string& word : words)
    if (ends_with(word, end)) return true;
  return false;
}

// Some word is the long option `name` or an abbreviation of it.
bool given_option(const std::vector<std::string>& words, const std::string& name) {
  for (const std::string& word : words)
    if (word.size() > 2 && name.compare(0, word.size(), word) == 0) return true;
  return false;
}

// -h or -V, alone or among other short options, or --help or --version
// spelt out or abbreviated: what ends the parsing with the usage or the
// version, whatever the other words are.
bool asked_for(const std::vector<std::string>& words, char letter, const std::string& name) {
  for (const std::string& word : words) {
    if (word.size() > 1 && word[0] == '-' && word[1] != '-' && word.find(letter) != std::string::npos) return true;
    if (word.size() > 2 && name.compare(0, word.size(), word) == 0) return true;
  }
  return false;
}

bool given(const std::vector<std::string>& words, const std::string& word) {
  for (const std::string& w : words)
    if (w == word) return true;
  return false;
}

// Parses the words twice, which must give the same answer; true for an
// accepted option set whose values are to be checked further. -h and -V are
// answered alone, whatever else is given: the rest is not read for them.
template <typename Options>
bool parsed_to_check(procedures::Status (*parse)(const std::vector<std::string>&, Options*),
                     const std::vector<std::string>& words, Options* options) {
  Options again;
  const procedures::Status parsed = parse(words, options);
  const procedures::Status again_parsed = parse(words, &again);
  require(again_parsed.ok() == parsed.ok() && again_parsed.why() == parsed.why() &&
          (!parsed.ok() || same(*options, again)));
  if (!parsed.ok()) return false;
  if (options->help) require(asked_for(words, 'h', "--help"));
  if (options->version) require(asked_for(words, 'V', "--version"));
  return !options->help && !options->version;
}

void check_divide(const std::vector<std::string>& words) {
  DivideOptions options;
  if (!parsed_to_check(jobs::parse_divide_options, words, &options)) return;
  require(options.drive_type >= 1 && options.drive_type <= 4);
  require(options.only_section >= 0 && options.only_section <= 6);
  // Recovery diskette r alone is one of the job's, and no section then.
  require(options.recovery >= 0 && options.recovery <= 3 && options.only_recovery >= 0 &&
          options.only_recovery <= options.recovery && (options.only_recovery == 0 || options.only_section == 0));
  if (options.verbose) require(given_option(words, "--verbose"));
  if (options.form) return;
  require(!options.file.empty() && given(words, options.file));
  // A FILE that looks like an option was given after "--".
  if (options.file.size() > 1 && options.file[0] == '-') require(given(words, "--"));
  if (options.drive_type != 2) require(given_as_ending(words, std::to_string(options.drive_type)));
  if (options.only_section != 0) require(given_as_ending(words, std::to_string(options.only_section)));
  if (options.recovery != 0) require(given_as_ending(words, std::to_string(options.recovery)));
  if (options.only_recovery != 0) require(given_as_ending(words, std::to_string(options.only_recovery)));

  std::vector<std::string> plain = {"--drive-type=" + std::to_string(options.drive_type)};
  if (options.only_section != 0) plain.push_back("--diskette=" + std::to_string(options.only_section));
  if (options.recovery != 0) plain.push_back("--recovery=" + std::to_string(options.recovery));
  if (options.only_recovery != 0) plain.push_back("--diskette=R" + std::to_string(options.only_recovery));
  if (options.verbose) plain.push_back("--verbose");
  plain.insert(plain.end(), {"--", options.file});
  DivideOptions back;
  require(jobs::parse_divide_options(plain, &back).ok() && same(back, options));
}

void check_combine(const std::vector<std::string>& words) {
  CombineOptions options;
  if (!parsed_to_check(jobs::parse_combine_options, words, &options)) return;
  if (options.verbose) require(given_option(words, "--verbose"));
  if (options.mode == CombineOptions::Mode::kRebuild) require(given_option(words, "--rebuild"));
  if (options.mode == CombineOptions::Mode::kCheck) require(given_option(words, "--check"));
  // Only a rebuild joins onto a file of the operator's.
  if (!options.to.empty())
    require(options.mode == CombineOptions::Mode::kRebuild && given_as_ending(words, options.to));
  // The form's assignments go to the front end as they are.
  if (options.mode == CombineOptions::Mode::kForm) return;

  std::vector<std::string> plain;
  if (options.mode == CombineOptions::Mode::kRebuild) plain.push_back("--rebuild");
  if (options.mode == CombineOptions::Mode::kCheck) plain.push_back("--check");
  if (!options.to.empty()) plain.push_back("--to=" + options.to);
  if (options.verbose) plain.push_back("--verbose");
  CombineOptions back;
  require(jobs::parse_combine_options(plain, &back).ok() && same(back, options));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && words.size() < 64) {
    const size_t end = rest.find('\0');
    words.emplace_back(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  check_divide(words);
  check_combine(words);
  return 0;
}
