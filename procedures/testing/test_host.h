// The host of the tools' unit tests: files in memory behind the fault
// double of the file services, drive A: as "A:\..." names in that memory
// (the host folder /media/floppy), a medium whose facts the test sets, and
// programs played by the test instead of started. The operator's files
// named by host paths are in the same memory under the path as given,
// beside the links and folders the test host keeps; the file services
// never follow those links.
#pragma once

#include <strings.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/files/file_system-posix.h"
#include "framework/files/testing/fault_file_system.h"
#include "framework/files/testing/memory_file_system.h"
#include "procedures/host.h"

namespace procedures::testing {

constexpr char kFloppy[] = "/media/floppy";

class TestHost : public Host {
 public:
  TestHost() {
    drive_a.free_bytes = 1474560;
    drive_a.total_bytes = 1474560;
    drive_a.medium_root = true;
  }

  fw::testing::MemoryFileSystem memory;
  fw::testing::FaultFileSystem faults{&watch_};
  bool drive_a_mapped = true;
  MediumFacts drive_a;
  fw::FsStatus drive_a_refusal;  // what examining the medium fails with; success: it does not
  // The host folders that the host's table of file systems (/etc/fstab)
  // names as mount points: drive A: among them, and not the root of its
  // medium, is a drive with nothing mounted.
  std::set<std::string> fstab_mount_points;
  // What the medium gives back once the host's cache of a file is dropped,
  // when not what was written: the file's bytes changed in place.
  std::map<std::string, std::function<void(std::string&)>> medium_changes;
  // Sizes that facts() tells in place of the bytes held: a huge file without its bytes.
  std::map<std::string, int64_t> told_sizes;
  // What facts() fails with for a file, in place of telling its facts.
  std::map<std::string, fw::FsStatus> facts_failures;
  // The status change time that facts() tells of a file (0 unless a test
  // sets it): a test moves it for a change that the host would see, and
  // leaves it for bytes changed behind the host's back.
  std::map<std::string, int64_t> change_times;
  // The bytes read through the file services from each file, as opened.
  std::map<std::string, int64_t> bytes_read;
  std::string own_folder;  // own_procedures()
  std::map<std::string, std::vector<FolderEntry>> folders;
  std::map<std::string, std::string> distrusted;  // host path -> why check_trusted() fails; others are trusted
  // Plays the program (its path or a suite program's name) with its
  // arguments: its exit status.
  std::function<int(const std::string& program, const std::vector<std::string>& arguments)> programs;
  std::vector<std::string> started;  // each program as "name arg arg"
  // Names of drive A: that facts() and name_facts() still tell as files, swapped
  // for a link before they are opened: open_foreign() meets the link.
  std::set<std::string> swapped_for_links;
  // The links made (link -> target) and the host folders there are.
  std::map<std::string, std::string> links;
  std::set<std::string> host_folders{"/tmp"};
  MediumFacts folders_medium;  // of every host folder
  std::string temporary = "/tmp";
  std::string entered_folder;  // where go_into() went; "" before
  // What a call on a host path fails with, by "call path" ("create_new
  // /work/OUT.DAT", "make_link REBUILD.DAT"), in place of what it does.
  std::map<std::string, fw::FsStatus> refusals;
  // Host paths that on_medium_of() tells as on drive A:'s medium besides
  // those under /media/floppy: hard links to its files.
  std::set<std::string> linked_to_a;
  // What writes_move_times() tells of every folder.
  bool writes_move_times_told = true;
  // The operator breaks in as soon as this file is opened; "" never.
  std::string interrupt_at_open;
  bool interrupted_now = false;
  std::map<std::string, std::string> variables;  // environment()

  fw::FileSystem& file_system() override { return faults; }

  fw::FsStatus host_path(std::string_view dos_path, std::string* path) override {
    if (!on_a(dos_path)) {
      *path = std::string(dos_path);
      return fw::FsStatus::success();
    }
    if (!drive_a_mapped) return fw::FsStatus::failure(fw::dos::kInvalidDrive);
    *path = kFloppy;
    for (char c : dos_path.substr(2)) *path += c == '\\' ? '/' : c;
    return fw::FsStatus::success();
  }

  fw::FsStatus facts(std::string_view dos_path, FileFacts* facts) override {
    if (on_a(dos_path) && !drive_a_mapped) return fw::FsStatus::failure(fw::dos::kInvalidDrive);
    if (auto failing = facts_failures.find(std::string(dos_path)); failing != facts_failures.end())
      return failing->second;
    *facts = {};
    facts->inode = std::hash<std::string_view>{}(dos_path);
    if (dos_path == "A:" || dos_path == ".") {
      facts->folder = true;
      return fw::FsStatus::success();
    }
    auto file = memory.files.find(std::string(dos_path));
    if (file == memory.files.end()) return fw::FsStatus::failure(fw::dos::kFileNotFound, ENOENT);
    facts->regular = true;
    if (auto changed = change_times.find(file->first); changed != change_times.end())
      facts->changed_ns = changed->second;
    auto told = told_sizes.find(file->first);
    facts->size = told != told_sizes.end() ? told->second : static_cast<int64_t>(file->second.size());
    return fw::FsStatus::success();
  }

  // Names of drive A: are told as what they are; no link is made there.
  fw::FsStatus name_facts(std::string_view dos_path, FileFacts* facts) override { return this->facts(dos_path, facts); }

  // No run of another test holds a folder: every hold is granted, holding
  // nothing; the tests that race another run override these.
  fw::FsStatus hold_folder(std::string_view, std::unique_ptr<FolderHold>* hold) override {
    hold->reset();
    return fw::FsStatus::success();
  }
  fw::FsStatus hold_host_folder(const std::string&, std::unique_ptr<FolderHold>* hold) override {
    hold->reset();
    return fw::FsStatus::success();
  }
  // The memory is its own medium: its names are there once made.
  fw::FsStatus sync_folder(std::string_view) override { return fw::FsStatus::success(); }

  fw::FsStatus open_foreign(std::string_view dos_path, int* handle) override {
    if (swapped_for_links.count(std::string(dos_path))) return fw::status_from_errno(ELOOP);
    return file_system().open_input(dos_path, fw::Share::kDenyNone, handle);
  }

  fw::FsStatus medium(std::string_view dos_folder, MediumFacts* medium) override {
    if (!drive_a_mapped) return fw::FsStatus::failure(fw::dos::kInvalidDrive);
    if (dos_folder != "A:") return fw::FsStatus::failure(fw::dos::kPathNotFound);
    if (!drive_a_refusal.ok()) return drive_a_refusal;
    *medium = drive_a;
    medium->nothing_mounted = !drive_a.medium_root && fstab_mount_points.count(kFloppy) != 0;
    return fw::FsStatus::success();
  }

  fw::FsStatus remove(std::string_view dos_path) override {
    if (memory.files.erase(std::string(dos_path)) == 0) return fw::FsStatus::failure(fw::dos::kFileNotFound, ENOENT);
    return fw::FsStatus::success();
  }

  fw::FsStatus rename(std::string_view from, std::string_view to) override {
    auto file = memory.files.find(std::string(from));
    if (file == memory.files.end()) return fw::FsStatus::failure(fw::dos::kFileNotFound, ENOENT);
    std::string bytes = std::move(file->second);
    memory.files.erase(file);
    memory.files[std::string(to)] = std::move(bytes);
    return fw::FsStatus::success();
  }

  fw::FsStatus drop_cached(std::string_view dos_path) override {
    if (auto change = medium_changes.find(std::string(dos_path)); change != medium_changes.end())
      change->second(memory.files[std::string(dos_path)]);
    return fw::FsStatus::success();
  }

  fw::FsStatus path_facts(const std::string& path, FileFacts* facts) override {
    auto link = links.find(path);
    return entry_of(link == links.end() ? path : link->second, facts, "path_facts");
  }
  fw::FsStatus path_name_facts(const std::string& path, FileFacts* facts) override {
    return entry_of(path, facts, "path_name_facts");
  }

  fw::FsStatus readable(const std::string& path) override {
    if (const fw::FsStatus* refused = refusal("readable", path)) return *refused;
    auto link = links.find(path);
    if (!memory.files.count(link == links.end() ? path : link->second))
      return fw::FsStatus::failure(fw::dos::kFileNotFound, ENOENT);
    return fw::FsStatus::success();
  }

  fw::FsStatus create_new(const std::string& path) override {
    if (const fw::FsStatus* refused = refusal("create_new", path)) return *refused;
    if (taken(path)) return fw::FsStatus::failure(fw::dos::kFileExists, EEXIST);
    memory.files[path] = "";
    return fw::FsStatus::success();
  }

  fw::FsStatus make_link(const std::string& target, const std::string& link) override {
    if (const fw::FsStatus* refused = refusal("make_link", link)) return *refused;
    if (taken(link)) return fw::FsStatus::failure(fw::dos::kFileExists, EEXIST);
    links[link] = target;
    return fw::FsStatus::success();
  }

  fw::FsStatus remove_path(const std::string& path) override {
    if (const fw::FsStatus* refused = refusal("remove_path", path)) return *refused;
    if (links.erase(path) == 0 && memory.files.erase(path) == 0)
      return fw::FsStatus::failure(fw::dos::kFileNotFound, ENOENT);
    return fw::FsStatus::success();
  }

  fw::FsStatus read_small_file(const std::string& path, int64_t most, std::string* text) override {
    if (const fw::FsStatus* refused = refusal("read_small_file", path)) return *refused;
    auto file = memory.files.find(path);
    if (file == memory.files.end()) return fw::FsStatus::failure(fw::dos::kFileNotFound, ENOENT);
    *text = file->second.substr(0, static_cast<size_t>(most) + 1);
    if (static_cast<int64_t>(file->second.size()) > most) return fw::FsStatus::failure(fw::dos::kAccessDenied, EFBIG);
    return fw::FsStatus::success();
  }

  fw::FsStatus copy_file(const std::string& from, const std::string& to) override {
    if (const fw::FsStatus* refused = refusal("copy_file", to)) return *refused;
    auto file = memory.files.find(from);
    if (file == memory.files.end()) return fw::FsStatus::failure(fw::dos::kFileNotFound, ENOENT);
    if (taken(to)) return fw::FsStatus::failure(fw::dos::kFileExists, EEXIST);
    memory.files[to] = file->second;
    return fw::FsStatus::success();
  }

  fw::FsStatus current_folder(std::string* folder) override {
    // The folder the test process started in stands for the operator's.
    *folder = entered_folder.empty() ? "/work" : entered_folder;
    return fw::FsStatus::success();
  }

  std::optional<std::string> environment(const std::string& name) override {
    auto value = variables.find(name);
    if (value == variables.end()) return std::nullopt;
    return value->second;
  }

  fw::FsStatus set_environment(const std::string& name, const std::string* value) override {
    if (value)
      variables[name] = *value;
    else
      variables.erase(name);
    return fw::FsStatus::success();
  }

  fw::FsStatus on_medium_of(const std::string& path, std::string_view dos_folder, bool* on) override {
    if (!drive_a_mapped) return fw::FsStatus::failure(fw::dos::kInvalidDrive);
    if (dos_folder != "A:") return fw::FsStatus::failure(fw::dos::kPathNotFound);
    const std::string floppy = kFloppy;
    *on = path == floppy || path.rfind(floppy + "/", 0) == 0 || linked_to_a.count(path) != 0;
    return fw::FsStatus::success();
  }

  fw::FsStatus writes_move_times(const std::string& host_folder, bool* moved) override {
    if (const fw::FsStatus* refused = refusal("writes_move_times", host_folder)) return *refused;
    *moved = writes_move_times_told;
    return fw::FsStatus::success();
  }

  const std::string& temporary_folder() const override { return temporary; }

  fw::FsStatus folder_medium(const std::string& host_folder, MediumFacts* medium) override {
    if (const fw::FsStatus* refused = refusal("folder_medium", host_folder)) return *refused;
    if (!host_folders.count(host_folder)) return fw::FsStatus::failure(fw::dos::kPathNotFound, ENOENT);
    *medium = folders_medium;
    return fw::FsStatus::success();
  }

  fw::FsStatus make_private_folder(const std::string& parent, std::unique_ptr<PrivateFolder>* folder) override {
    if (const fw::FsStatus* refused = refusal("make_private_folder", parent)) return *refused;
    if (!host_folders.count(parent)) return fw::FsStatus::failure(fw::dos::kPathNotFound, ENOENT);
    const std::string path = parent + "/.diskette-job-" + std::to_string(++folders_made_);
    host_folders.insert(path);
    *folder = std::make_unique<MemoryFolder>(this, path);
    return fw::FsStatus::success();
  }

  fw::FsStatus go_into(const std::string& host_folder) override {
    if (const fw::FsStatus* refused = refusal("go_into", host_folder)) return *refused;
    if (!host_folders.count(host_folder)) return fw::FsStatus::failure(fw::dos::kPathNotFound, ENOENT);
    entered_folder = host_folder;
    return fw::FsStatus::success();
  }

  const std::string& own_procedures() const override { return own_folder; }

  fw::FsStatus list_folder(const std::string& host_folder, std::vector<FolderEntry>* entries) override {
    auto folder = folders.find(host_folder);
    if (folder == folders.end()) return fw::FsStatus::failure(fw::dos::kPathNotFound, ENOENT);
    *entries = folder->second;
    return fw::FsStatus::success();
  }

  Status check_trusted(const std::string& host_path) override {
    auto why = distrusted.find(host_path);
    return why == distrusted.end() ? Status() : Status::failure(why->second);
  }

  ChildProcesses& children() override { return children_; }

  bool interrupted() override { return interrupted_now; }

 private:
  // The programs played in memory: a suite program by its name alone, any
  // input taken by none.
  class PlayedChildren : public ChildProcesses {
   public:
    explicit PlayedChildren(TestHost& host) : host_(host) {}
    std::string suite_program(const std::string& name) override { return name; }
    fw::FsStatus run(const std::string& path, const std::vector<std::string>& arguments, ChildStreams, const Tick&,
                     bool, int* exit_status) override {
      std::string line = path;
      for (const std::string& argument : arguments) line += " " + argument;
      host_.started.push_back(line);
      if (!host_.programs) return fw::FsStatus::failure(fw::dos::kFileNotFound, ENOENT);
      *exit_status = host_.programs(path, arguments);
      return fw::FsStatus::success();
    }
    fw::FsStatus run_handing_on(const std::string& path, const std::vector<std::string>& arguments, HandedInput*,
                                ChildEnd* end) override {
      return run(path, arguments, ChildStreams::kOutputOnError, {}, true, &end->status);
    }
    bool input_is_terminal() override { return false; }

   private:
    TestHost& host_;
  };
  PlayedChildren children_{*this};

  static bool on_a(std::string_view dos_path) {
    return dos_path.size() >= 2 && (dos_path[0] == 'A' || dos_path[0] == 'a') && dos_path[1] == ':';
  }

  // Goes with what the test host keeps under it; the host outlives it.
  class MemoryFolder : public PrivateFolder {
   public:
    MemoryFolder(TestHost* host, std::string path) : host_(host), path_(std::move(path)) {}
    ~MemoryFolder() override {
      if (!removed_) (void)remove();
    }
    const std::string& path() const override { return path_; }
    // Refused as "remove_private_folder PATH": everything stays.
    fw::FsStatus remove() override {
      removed_ = true;
      if (const fw::FsStatus* refused = host_->refusal("remove_private_folder", path_)) return *refused;
      host_->host_folders.erase(path_);
      std::erase_if(host_->memory.files, [&](const auto& file) { return file.first.rfind(path_ + "/", 0) == 0; });
      std::erase_if(host_->links, [&](const auto& link) { return link.first.rfind(path_ + "/", 0) == 0; });
      return fw::FsStatus::success();
    }

   private:
    TestHost* host_;
    std::string path_;
    bool removed_ = false;
  };

  const fw::FsStatus* refusal(const char* call, const std::string& path) const {
    auto refused = refusals.find(std::string(call) + " " + path);
    return refused == refusals.end() ? nullptr : &refused->second;
  }

  bool taken(const std::string& path) const {
    return memory.files.count(path) || links.count(path) || host_folders.count(path);
  }

  fw::FsStatus entry_of(const std::string& path, FileFacts* facts, const char* call) {
    if (const fw::FsStatus* refused = refusal(call, path)) return *refused;
    *facts = {};
    facts->inode = std::hash<std::string>{}(path);
    if (links.count(path)) {
      facts->link = true;
    } else if (host_folders.count(path)) {
      facts->folder = true;
    } else if (auto file = memory.files.find(path); file != memory.files.end()) {
      facts->regular = true;
      facts->size = static_cast<int64_t>(file->second.size());
    } else {
      return fw::FsStatus::failure(fw::dos::kFileNotFound, ENOENT);
    }
    return fw::FsStatus::success();
  }

  int folders_made_ = 0;

  // Sees every open before the faults do, for the operator's break-in, and
  // counts the bytes read from each file.
  class Watch : public fw::ForwardingFileSystem {
   public:
    Watch(TestHost* host, fw::FileSystem* target) : ForwardingFileSystem(target), host_(host) {}
    fw::FsStatus open_input(std::string_view path, fw::Share share, int* handle) override {
      seen(path);
      return opened(path, handle, target()->open_input(path, share, handle));
    }
    fw::FsStatus open_update(std::string_view path, int* handle) override {
      seen(path);
      return opened(path, handle, target()->open_update(path, handle));
    }
    fw::FsStatus create(std::string_view path, fw::CreateMode mode, int* handle) override {
      seen(path);
      return opened(path, handle, target()->create(path, mode, handle));
    }
    fw::FsStatus read(int handle, char* data, size_t size, size_t* got) override {
      fw::FsStatus status = target()->read(handle, data, size, got);
      if (auto path = paths_.find(handle); path != paths_.end())
        host_->bytes_read[path->second] += static_cast<int64_t>(*got);
      return status;
    }
    fw::FsStatus close(int handle) override {
      paths_.erase(handle);
      return target()->close(handle);
    }

   private:
    void seen(std::string_view path) {
      const std::string& at = host_->interrupt_at_open;
      if (!at.empty() && at.size() == path.size() && strncasecmp(at.data(), path.data(), at.size()) == 0)
        host_->interrupted_now = true;
    }
    fw::FsStatus opened(std::string_view path, const int* handle, fw::FsStatus status) {
      if (status.ok()) paths_[*handle] = std::string(path);
      return status;
    }
    TestHost* host_;
    std::map<int, std::string> paths_;
  };
  Watch watch_{this, &memory};
};

}  // namespace procedures::testing
