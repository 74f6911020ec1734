// What the procedures say, in the words of a job's operator. A procedure
// speaks to the operator of the command files: it names its work files
// (the padded copy SPLITPAD.DAT), itself ("SYSCB2: ..."), the job record
// beside each section, and a file by the capitals of the DOS command line.
// The operator of a job gave a host file of its own name and case and
// never sees a command file, so the job says each line in those words.
// The procedures run from command files keep theirs.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jobs {

class JobWords {
 public:
  // `job`: the job's own name, which stands where a procedure names itself.
  explicit JobWords(std::string job) : job_(std::move(job)) {}

  // The file that the procedures know by `dos_name` (PHOTOS.TAR, or a
  // stand-in such as DIVIDED.DAT) is the operator's `own_name`.
  void name_file(std::string dos_name, std::string own_name);

  // The line in the operator's words.
  std::string operator()(std::string_view line) const;

 private:
  std::string job_;
  std::vector<std::pair<std::string, std::string>> names_;
};

}  // namespace jobs
