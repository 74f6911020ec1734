// The options of a command of the suite's own (not a program of the DOS
// way) as getopt_long parses them: --opt=VALUE and --opt VALUE, unambiguous
// abbreviations, short options, -- ending the options.
#pragma once

#include <getopt.h>

#include <string>
#include <vector>

namespace fw {

// What a scan hands back, beyond the short options' own letters; the long
// options without a short form take codes from kFirstLongCode on.
inline constexpr int kOperand = 1;      // an operand, in its place among the options
inline constexpr int kBadOption = '?';  // a refused option: the value says why
inline constexpr int kFirstLongCode = 256;

// One option (its code and value) or operand, in the order given.
struct OptionItem {
  int code;
  std::string value;
};

struct OptionScan {
  std::vector<OptionItem> items;
  bool options_ended = false;  // "--" was among the arguments
};

// The arguments (without the command's name) read with getopt_long against
// `options` (ended by an all-zero entry) and the short options -h and -V,
// operands left in their place, up to the first refused option (the last
// item, kBadOption, with "unknown option --x", "option --to needs a value",
// "option --ch is ambiguous (--check, --chunk)", "option --verbose takes no
// value") or to -h or -V (the last item). getopt_long keeps its state in
// globals: this is the one place of the suite that calls it, and each scan
// starts it afresh.
OptionScan scan_options(const std::vector<std::string>& arguments, const option* options);

}  // namespace fw
