// The private folder of a job: its request, command files, sections, padded
// copy and listing live there, never among the operator's own files, and
// it goes with everything in it when the job ends, however it ends (the
// job notes Ctrl-C, SIGTERM and SIGHUP and ends through its normal path).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "procedures/host.h"
#include "procedures/status.h"

namespace jobs {

class WorkFolder {
 public:
  // A new folder (mode 0700) in the first of the host folders that has
  // `room` bytes free; fails naming the folders tried and what each has.
  // The folder outlives the host that made it.
  static procedures::Status make(procedures::Host& host, const std::vector<std::string>& parents, int64_t room,
                                 std::unique_ptr<WorkFolder>* folder);

  const std::string& path() const { return folder_->path(); }
  // Removes the folder now, with everything in it; fails naming the folder
  // when something of it stays.
  procedures::Status remove();
  std::string file(const std::string& name) const { return path() + "/" + name; }

 private:
  explicit WorkFolder(std::unique_ptr<procedures::PrivateFolder> folder) : folder_(std::move(folder)) {}
  std::unique_ptr<procedures::PrivateFolder> folder_;
};
// The folder of a host path ("." for a name alone).
std::string folder_of(const std::string& path);
// The last component of a host path.
std::string name_of(const std::string& path);
// The host path made absolute against the host's current directory; as it
// is when that cannot be told.
std::string absolute(procedures::Host& host, const std::string& path);
// True when the name holds a control byte (00-1F or 7F hexadecimal), which
// no line of a job record can keep and no message shows as it is.
bool has_control_bytes(const std::string& name);

}  // namespace jobs
