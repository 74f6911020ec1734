#include "jobs/job_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace jobs {

namespace {

// An assignment of the front end's command line: a name of letters and
// digits, "=", a value. Anything else is a FILE (a file named like an
// assignment is given as ./NAME=VALUE or after --).
bool is_assignment(const std::string& argument) {
  size_t equals = argument.find('=');
  if (equals == 0 || equals == std::string::npos || equals > 8) return false;
  for (size_t i = 0; i < equals; ++i)
    if (!std::isalnum(static_cast<unsigned char>(argument[i]))) return false;
  return true;
}

// The value of --name=VALUE, or false when the argument is not that option.
bool option_value(const std::string& argument, const std::string& name, std::string* value) {
  std::string prefix = "--" + name + "=";
  if (argument.compare(0, prefix.size(), prefix) != 0) return false;
  *value = argument.substr(prefix.size());
  return true;
}

bool small_number(const std::string& text, int lowest, int highest, int* value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && *value >= lowest &&
         *value <= highest;
}

bool all_assignments(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments)
    if (!is_assignment(argument)) return false;
  return true;
}

// The arguments without --verbose, which goes with the form too.
std::vector<std::string> without_verbose(const std::vector<std::string>& arguments, bool* verbose) {
  std::vector<std::string> rest;
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--verbose")
      *verbose = true;
    else
      rest.push_back(argument);
  }
  return rest;
}

}  // namespace

std::string parse_divide_options(const std::vector<std::string>& arguments, DivideOptions* options) {
  *options = DivideOptions{};
  bool verbose = false;
  if (std::find(arguments.begin(), arguments.end(), "--") == arguments.end() &&
      all_assignments(without_verbose(arguments, &verbose))) {
    options->form = true;
    options->verbose = verbose;
    return "";
  }
  bool options_end = false, has_file = false;
  for (const std::string& argument : arguments) {
    std::string value;
    if (!options_end && argument == "--") {
      options_end = true;
    } else if (!options_end && option_value(argument, "drive-type", &value)) {
      if (!small_number(value, 1, 4, &options->drive_type))
        return "INVALID FLOPPY DRIVE TYPE SELECTED: --drive-type is 1, 2, 3 or 4, not \"" + value + "\"";
    } else if (!options_end && option_value(argument, "diskette", &value) && !value.empty() &&
               (value[0] == 'R' || value[0] == 'r')) {
      options->only_section = 0;
      if (!small_number(value.substr(1), 1, 3, &options->only_recovery))
        return "--diskette=Rr names recovery diskette r, R1 to R3, not \"" + value + "\"";
    } else if (!options_end && option_value(argument, "diskette", &value)) {
      options->only_recovery = 0;
      if (!small_number(value, 1, 6, &options->only_section))
        return "--diskette is the number of a section, 1 to 6, not \"" + value + "\"";
    } else if (!options_end && option_value(argument, "recovery", &value)) {
      if (!small_number(value, 1, 3, &options->recovery))
        return "--recovery is the number of recovery diskettes, 1 to 3, not \"" + value + "\"";
    } else if (!options_end && argument == "--verbose") {
      options->verbose = true;
    } else if (!options_end && argument.size() > 1 && argument[0] == '-') {
      return "unknown option " + argument;
    } else if (has_file) {
      return "one FILE to divide, not two (" + options->file + " and " + argument + ")";
    } else if (argument.empty()) {
      return "FROM FILENAME CANNOT BE BLANK";
    } else {
      options->file = argument;
      has_file = true;
    }
  }
  if (!has_file) return "FROM FILENAME CANNOT BE BLANK: name the FILE to divide";
  // A recovery diskette's record names the job's count of them: it is
  // written again only with the count it was divided with.
  if (options->only_recovery > options->recovery)
    return "--diskette=R" + std::to_string(options->only_recovery) +
           (options->recovery == 0 ? " is a recovery diskette: give the --recovery=M that the file was divided with"
                                   : " is beyond --recovery=" + std::to_string(options->recovery));
  return "";
}

std::string parse_combine_options(const std::vector<std::string>& arguments, CombineOptions* options) {
  *options = CombineOptions{};
  bool verbose = false;
  if (all_assignments(without_verbose(arguments, &verbose))) {
    options->verbose = verbose;
    return "";
  }
  bool has_to = false;
  for (const std::string& argument : arguments) {
    std::string value;
    if (argument == "--rebuild" || argument == "--check") {
      CombineOptions::Mode mode =
          argument == "--rebuild" ? CombineOptions::Mode::kRebuild : CombineOptions::Mode::kCheck;
      if (options->mode != CombineOptions::Mode::kForm && options->mode != mode)
        return "--rebuild and --check do not go together";
      options->mode = mode;
    } else if (option_value(argument, "to", &value)) {
      if (value.empty()) return "TO FILENAME CANNOT BE BLANK: --to names the file to rebuild";
      options->to = value;
      has_to = true;
    } else if (argument == "--verbose") {
      options->verbose = true;
    } else {
      return (argument.size() > 1 && argument[0] == '-' ? "unknown option " : "unexpected argument ") + argument;
    }
  }
  if (options->mode == CombineOptions::Mode::kForm) return "--to goes with --rebuild";
  if (has_to && options->mode == CombineOptions::Mode::kCheck) return "--check joins nothing: it takes no --to";
  return "";
}

}  // namespace jobs
