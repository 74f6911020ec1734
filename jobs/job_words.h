// What the procedures say, in the words of a job's operator. A procedure
// speaks to the operator of the command files: it names its work files
// (the padded copy SPLITPAD.DAT), the job record beside each section, and
// a file by the capitals of the DOS command line (a join run by a job
// speaks as the job itself: procedures::join_files).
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
  // The file that the procedures know by `dos_name` (PHOTOS.TAR, or a
  // stand-in such as DIVIDED.DAT) is the operator's `own_name`.
  void name_file(std::string dos_name, std::string own_name);

  // The line in the operator's words.
  std::string operator()(std::string_view line) const;

 private:
  std::vector<std::pair<std::string, std::string>> names_;
};

}  // namespace jobs
