/*
 * Turns the argument list of either job into its options structure, or into a failure whose text
 * tells the operator what is wrong. A table-driven scan first yields a flat list of items, and
 * that list decides the route: assignments with at most --verbose beside them are kept unparsed
 * for the front end's form, anything else is checked item by item, options before operands. Rules
 * that join two options are tested after the loop, since the options may come in either order. No
 * file is looked at here.
 */
#include "jobs/job_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "framework/main/option_scan.h"

namespace jobs {

namespace {

using fw::kBadOption;
using fw::kOperand;
using fw::OptionItem;
using fw::OptionScan;

// Help and version use the letters that the usage offers as -h and -V; the codes without a letter
// count up from fw::kFirstLongCode. Both tables share these codes, so each must stay distinct,
// also from kBadOption and kOperand, which meet them in the same switches.
enum Code : int {
  kHelp = 'h',
  kVersion = 'V',
  kDriveType = fw::kFirstLongCode,
  kDiskette,
  kVerbose,
  kRebuild,
  kCheck,
  kTo,
  kRecovery,
};

// A null third field makes the scan report the fourth as the item's code. The row of nulls ends
// the table and must stay last.
const option kDivideOptions[] = {
    {"drive-type", required_argument, nullptr, kDriveType},
    {"diskette", required_argument, nullptr, kDiskette},
    {"recovery", required_argument, nullptr, kRecovery},
    {"verbose", no_argument, nullptr, kVerbose},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

const option kCombineOptions[] = {
    {"rebuild", no_argument, nullptr, kRebuild},
    {"check", no_argument, nullptr, kCheck},
    {"to", required_argument, nullptr, kTo},
    {"verbose", no_argument, nullptr, kVerbose},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// An assignment of the front end's command line: a name of letters and
// digits, "=", a value. Anything else is a FILE (a file named like an
// assignment is given as ./NAME=VALUE or after --).
bool is_assignment(const std::string& argument) {
  size_t equals = argument.find('=');
  // The name has 1 to 8 characters: DVPARM=X has its "=" at index 6 and passes, DRIVETYPE=2 has it
  // at 9 and is a FILE. The value may be empty.
  if (equals == 0 || equals == std::string::npos || equals > 8) return false;
  for (size_t i = 0; i < equals; ++i)
    if (!std::isalnum(static_cast<unsigned char>(argument[i]))) return false;
  return true;
}

// The command line of the form: assignments, with --verbose beside them.
bool is_form(const OptionScan& scan) {
  // An empty list passes, so a job started without arguments shows its form. A bad option, --help
  // or any other option fails the test and leaves the item to the full parse.
  for (const OptionItem& item : scan.items)
    if (item.code != kVerbose && !(item.code == kOperand && is_assignment(item.value))) return false;
  return true;
}

// Call it only after is_form has passed: whatever is not --verbose is taken as an assignment
// unchecked. Their order is kept.
void take_form(const OptionScan& scan, bool* verbose, std::vector<std::string>* assignments) {
  for (const OptionItem& item : scan.items)
    if (item.code == kVerbose)
      *verbose = true;
    else
      assignments->push_back(item.value);
}

// The options in their order, then the operands, as getopt_long's own
// ordering would hand them: --help after a FILE is still the help, and an
// option's error comes before one of the operands.
std::vector<OptionItem> operands_last(const OptionScan& scan) {
  std::vector<OptionItem> items = scan.items;
  // The partition has to be stable: the last --diskette wins, and the first error or --help met
  // ends the parse, so options must keep their typed order.
  std::stable_partition(items.begin(), items.end(), [](const OptionItem& item) { return item.code != kOperand; });
  return items;
}

// The whole text must be the number: "3x", "+3" and " 3" fail, while "03" gives 3. A number too
// large for int fails too. *value may already hold an out-of-range number when the result is
// false, so use it only on true.
bool small_number(const std::string& text, int lowest, int highest, int* value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && *value >= lowest &&
         *value <= highest;
}

}  // namespace

procedures::Status parse_divide_options(const std::vector<std::string>& arguments, DivideOptions* options) {
  *options = DivideOptions{};
  const OptionScan scanned = fw::scan_options(arguments, kDivideOptions);
  // After "--" an argument such as A=1 is a FILE, so the form is ruled out even where is_form
  // would accept the items. An assignment beside --drive-type=2 is no form either and is then
  // taken as the FILE.
  if (!scanned.options_ended && is_form(scanned)) {
    options->form = true;
    take_form(scanned, &options->verbose, &options->assignments);
    return {};
  }
  bool has_file = false;
  for (const OptionItem& item : operands_last(scanned)) {
    switch (item.code) {
      case kBadOption: return procedures::Status::failure(item.value);
      // Returns at once, so a missing FILE or a later wrong option does not hide the help; a wrong
      // option typed earlier has already been refused.
      case kHelp: options->help = true; return {};
      case kVersion: options->version = true; return {};
      case kVerbose: options->verbose = true; break;
      case kDriveType:
        if (!small_number(item.value, 1, 4, &options->drive_type))
          return procedures::Status::failure(
              "INVALID FLOPPY DRIVE TYPE SELECTED: --drive-type is 1, 2, 3 or 4, not \"" + item.value + "\"");
        break;
      case kDiskette:
        // --diskette=Rr: recovery diskette r; the last --diskette counts.
        if (!item.value.empty() && (item.value[0] == 'R' || item.value[0] == 'r')) {
          options->only_section = 0;
          // A bare "R" leaves an empty text, which small_number refuses.
          if (!small_number(item.value.substr(1), 1, 3, &options->only_recovery))
            return procedures::Status::failure("--diskette=Rr names recovery diskette r, R1 to R3, not \"" +
                                               item.value + "\"");
          break;
        }
        // Clears an earlier Rr: after --diskette=R2 --diskette=4 only section 4 is asked for, and
        // the test against --recovery below does not apply.
        options->only_recovery = 0;
        if (!small_number(item.value, 1, 6, &options->only_section))
          return procedures::Status::failure("--diskette is the number of a section, 1 to 6, not \"" + item.value +
                                             "\"");
        break;
      case kRecovery:
        if (!small_number(item.value, 1, 3, &options->recovery))
          return procedures::Status::failure("--recovery is the number of recovery diskettes, 1 to 3, not \"" +
                                             item.value + "\"");
        break;
      default:
        if (has_file)
          return procedures::Status::failure("one FILE to divide, not two (" + options->file + " and " + item.value +
                                             ")");
        if (item.value.empty()) return procedures::Status::failure("FROM FILENAME CANNOT BE BLANK");
        options->file = item.value;
        has_file = true;
    }
  }
  if (!has_file) return procedures::Status::failure("FROM FILENAME CANNOT BE BLANK: name the FILE to divide");
  // A recovery diskette's record names the job's count of them: it is
  // written again only with the count it was divided with.
  if (options->only_recovery > options->recovery)
    return procedures::Status::failure(
        "--diskette=R" + std::to_string(options->only_recovery) +
        (options->recovery == 0 ? " is a recovery diskette: give the --recovery=M that the file was divided with"
                                : " is beyond --recovery=" + std::to_string(options->recovery)));
  return {};
}

procedures::Status parse_combine_options(const std::vector<std::string>& arguments, CombineOptions* options) {
  *options = CombineOptions{};
  const OptionScan scanned = fw::scan_options(arguments, kCombineOptions);
  // Unlike the divide, "--" makes no difference here: this job takes no FILE, so an assignment
  // after it still belongs to the form.
  if (is_form(scanned)) {
    take_form(scanned, &options->verbose, &options->assignments);
    return {};
  }
  using Mode = CombineOptions::Mode;
  bool has_to = false;
  for (const OptionItem& item : operands_last(scanned)) {
    switch (item.code) {
      case kBadOption: return procedures::Status::failure(item.value);
      case kHelp: options->help = true; return {};
      case kVersion: options->version = true; return {};
      case kVerbose: options->verbose = true; break;
      case kRebuild:
      case kCheck: {
        const Mode mode = item.code == kRebuild ? Mode::kRebuild : Mode::kCheck;
        // kForm stands for no mode chosen yet, so the first of the two options sets the mode and
        // repeating the same one is harmless.
        if (options->mode != Mode::kForm && options->mode != mode)
          return procedures::Status::failure("--rebuild and --check do not go together");
        options->mode = mode;
        break;
      }
      case kTo:
        if (item.value.empty())
          return procedures::Status::failure("TO FILENAME CANNOT BE BLANK: --to names the file to rebuild");
        options->to = item.value;
        has_to = true;
        break;
      default: return procedures::Status::failure("unexpected argument " + item.value);
    }
  }
  // Only --to, perhaps with --verbose, can get here without a mode: assignments alone went to the
  // form, and an operand or bad option has already failed in the loop.
  if (options->mode == Mode::kForm) return procedures::Status::failure("--to goes with --rebuild");
  if (has_to && options->mode == Mode::kCheck)
    return procedures::Status::failure("--check joins nothing: it takes no --to");
  return {};
}

}  // namespace jobs
