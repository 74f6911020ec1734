#include "framework/main/option_scan.h"

#include <cstring>

namespace fw {

namespace {

constexpr int kMissingValue = ':';
// "-": operands in their place, never moved (whatever POSIXLY_CORRECT
// says); ":": a missing value told apart from an unknown option.
constexpr char kShortOptions[] = "-:hV";

std::string option_name(const option* options, int code) {
  for (const option* o = options; o->name; ++o)
    if (o->val == code) return std::string("--") + o->name;
  return std::string("-") + static_cast<char>(code);
}

// Why getopt_long refused `argument`; `bad_option` is its optopt.
std::string refusal(const option* options, const std::string& argument, int bad_option) {
  if (bad_option >= kFirstLongCode) return "option " + option_name(options, bad_option) + " takes no value";
  if (bad_option != 0) return std::string("unknown option -") + static_cast<char>(bad_option);
  const std::string typed = argument.substr(2, argument.find('=') - 2);
  std::string matches;
  int count = 0;
  for (const option* o = options; o->name; ++o) {
    if (std::strncmp(o->name, typed.c_str(), typed.size()) != 0) continue;
    matches += std::string(count++ == 0 ? "" : ", ") + "--" + o->name;
  }
  if (count > 1 && !typed.empty()) return "option --" + typed + " is ambiguous (" + matches + ")";
  return "unknown option " + argument;
}

}  // namespace

OptionScan scan_options(const std::vector<std::string>& arguments, const option* options) {
  std::vector<std::string> words{"command"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  OptionScan scan;
  int value_at = -1;  // the last value given as an argument of its own
  opterr = 0;
  optind = 0;  // glibc: start afresh, the option string read again
  for (int code; (code = getopt_long(argc, argv.data(), kShortOptions, options, nullptr)) != -1;) {
    if (code == kBadOption || code == kMissingValue) {
      // A long option is the argument before optind; a short one is its letter.
      const bool is_long = optopt == 0 || optopt >= kFirstLongCode;
      const std::string argument = is_long ? words[static_cast<size_t>(optind - 1)] : "";
      scan.items.push_back({kBadOption, code == kMissingValue
                                            ? "option " + option_name(options, optopt) + " needs a value"
                                            : refusal(options, argument, optopt)});
      return scan;
    }
    if (code != kOperand && optarg != nullptr && optarg == argv[static_cast<size_t>(optind - 1)]) value_at = optind - 1;
    scan.items.push_back({code, optarg != nullptr ? optarg : ""});
    if (code == 'h' || code == 'V') return scan;
  }
  // After "--" optind is the first operand behind it.
  const int last = optind - 1;
  scan.options_ended = last >= 1 && last < argc && words[static_cast<size_t>(last)] == "--" && last != value_at;
  for (int i = optind; i < argc; ++i) scan.items.push_back({kOperand, words[static_cast<size_t>(i)]});
  return scan;
}

}  // namespace fw
