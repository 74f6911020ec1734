// The command lines of divide-job and combine-job: the Linux forms
// (divide-job FILE, combine-job --rebuild or --check), parsed as getopt_long
// parses them (--opt=VALUE or --opt VALUE, unambiguous abbreviations, -h,
// -V, -- ending the options), or, when every argument is an assignment
// (with --verbose beside them), the assignments of the front end whose form
// the job shows.
#pragma once

#include <string>
#include <vector>

#include "procedures/status.h"

namespace jobs {

struct DivideOptions {
  bool form = false;     // no FILE: the front end's form, with the arguments as its assignments
  std::string file;      // a host path, as given
  int drive_type = 2;    // 1 to 4 as on the divide screen; 2 the 3.5-inch 1.44 MB diskette
  int only_section = 0;  // --diskette=N: section N alone
  bool verbose = false;
  bool help = false;                     // -h or --help: the usage, nothing else
  bool version = false;                  // -V or --version
  std::vector<std::string> assignments;  // with `form`: the front end's arguments, in order

  int recovery = 0;       // --recovery=M: M recovery diskettes after the sections
  int only_recovery = 0;  // --diskette=Rr: recovery diskette r alone (only_section 0 then)
};

struct CombineOptions {
  enum class Mode { kForm, kRebuild, kCheck };
  Mode mode = Mode::kForm;
  std::string to;  // --to=FILE, a host path; "" the divided file's own name here
  bool verbose = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> assignments;  // with Mode::kForm: the front end's arguments, in order
};

// Each succeeds, or fails with the message that refuses the command line (a
// usage error). -h or -V ends the parsing there with `help` or `version` set.
procedures::Status parse_divide_options(const std::vector<std::string>& arguments, DivideOptions* options);
procedures::Status parse_combine_options(const std::vector<std::string>& arguments, CombineOptions* options);

}  // namespace jobs
