/*
 * Chooses the folder that holds a job's work files, and splits, completes and checks host paths as
 * plain text. The private constructor leaves WorkFolder::make as the way to get a WorkFolder,
 * which then owns the PrivateFolder made by the host and reaches it for its path and its removal.
 */
#include "jobs/work_folder.h"

namespace jobs {

// *folder is replaced only on success; after a failure it still holds what it held before.
procedures::Status WorkFolder::make(procedures::Host& host, const std::vector<std::string>& parents, int64_t room,
                                    std::unique_ptr<WorkFolder>* folder) {
  // Gathers why each parent was passed over, parted by "; ", for the final failure message.
  std::string tried;
  for (const std::string& parent : parents) {
    procedures::MediumFacts medium;
    if (fw::FsStatus examined = host.folder_medium(parent, &medium); !examined.ok()) {
      tried += (tried.empty() ? "" : "; ") + parent + ": " + examined.text();
      continue;
    }
    // A medium that tells no size at all is tried as it is.
    if (medium.total_bytes != 0 && medium.free_bytes < room) {
      tried += (tried.empty() ? "" : "; ") + parent + " has " + std::to_string(medium.free_bytes) + " bytes free";
      continue;
    }
    std::unique_ptr<procedures::PrivateFolder> made;
    if (fw::FsStatus status = host.make_private_folder(parent, &made); !status.ok()) {
      tried += (tried.empty() ? "" : "; ") + parent + ": " + status.text();
      continue;
    }
    folder->reset(new WorkFolder(std::move(made)));
    return {};
  }
  return procedures::Status::failure("no folder has room for the job's work files (" + std::to_string(room) +
                                     " bytes): " + tried + "; set TMPDIR to a folder with room");
}

procedures::Status WorkFolder::remove() {
  // folder_ is kept even after a failure, so path() can still name the folder in the message.
  if (fw::FsStatus removed = folder_->remove(); !removed.ok())
    return procedures::Status::failure("the work folder " + path() + " could not be removed: " + removed.text() +
                                       "; it may still hold copies of the job's files: remove it yourself");
  return {};
}

std::string folder_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/a/b" gives "/a"; for "/a" the slash is at 0 and substr would give an empty string.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // A path ending in "/" gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolute(procedures::Host& host, const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::string here;
  if (!host.current_folder(&here).ok()) return path;
  return path.empty() ? here + "/" : here + "/" + path;
}

bool has_control_bytes(const std::string& name) {
  // Unsigned, because bytes 80-FF would be negative in a signed char and pass as below 0x20.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace jobs
