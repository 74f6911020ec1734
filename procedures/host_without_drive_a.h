// A host as another sees it but without drive A:: every DOS path on A:
// is of a drive that is not mapped. A join run on it takes its section
// from the current directory, as the join of a command file does where
// DOS_DRIVE_A is not set: a rebuild joins so the sections that it rebuilt
// from recovery diskettes, with every check of a join.
#pragma once

#include <string>
#include <vector>

#include "procedures/host.h"

namespace procedures {

class HostWithoutDriveA : public Host {
 public:
  explicit HostWithoutDriveA(Host& host) : host_(host) {}

  fw::FileSystem& file_system() override { return host_.file_system(); }
  fw::FsStatus host_path(std::string_view dos_path, std::string* path) override {
    return on_a(dos_path) ? unmapped() : host_.host_path(dos_path, path);
  }
  fw::FsStatus facts(std::string_view dos_path, FileFacts* facts) override {
    return on_a(dos_path) ? unmapped() : host_.facts(dos_path, facts);
  }
  fw::FsStatus entry(std::string_view dos_path, FileFacts* facts) override {
    return on_a(dos_path) ? unmapped() : host_.entry(dos_path, facts);
  }
  fw::FsStatus open_foreign(std::string_view dos_path, int* handle) override {
    return on_a(dos_path) ? unmapped() : host_.open_foreign(dos_path, handle);
  }
  fw::FsStatus medium(std::string_view dos_folder, MediumFacts* medium) override {
    return on_a(dos_folder) ? unmapped() : host_.medium(dos_folder, medium);
  }
  fw::FsStatus remove(std::string_view dos_path) override {
    return on_a(dos_path) ? unmapped() : host_.remove(dos_path);
  }
  fw::FsStatus rename(std::string_view from, std::string_view to) override {
    return on_a(from) || on_a(to) ? unmapped() : host_.rename(from, to);
  }
  fw::FsStatus drop_cached(std::string_view dos_path) override {
    return on_a(dos_path) ? unmapped() : host_.drop_cached(dos_path);
  }
  fw::FsStatus hold_folder(std::string_view dos_folder, std::unique_ptr<FolderHold>* hold) override {
    return on_a(dos_folder) ? unmapped() : host_.hold_folder(dos_folder, hold);
  }
  fw::FsStatus hold_host_folder(const std::string& host_folder, std::unique_ptr<FolderHold>* hold) override {
    return host_.hold_host_folder(host_folder, hold);
  }
  fw::FsStatus sync_folder(std::string_view dos_folder) override {
    return on_a(dos_folder) ? unmapped() : host_.sync_folder(dos_folder);
  }
  fw::FsStatus path_facts(const std::string& path, FileFacts* facts) override { return host_.path_facts(path, facts); }
  fw::FsStatus path_entry(const std::string& path, FileFacts* facts) override { return host_.path_entry(path, facts); }
  fw::FsStatus readable(const std::string& path) override { return host_.readable(path); }
  fw::FsStatus create_new(const std::string& path) override { return host_.create_new(path); }
  fw::FsStatus make_link(const std::string& target, const std::string& link) override {
    return host_.make_link(target, link);
  }
  fw::FsStatus remove_path(const std::string& path) override { return host_.remove_path(path); }
  fw::FsStatus read_small_file(const std::string& path, int64_t most, std::string* text) override {
    return host_.read_small_file(path, most, text);
  }
  fw::FsStatus on_medium_of(const std::string& path, std::string_view dos_folder, bool* on) override {
    return on_a(dos_folder) ? unmapped() : host_.on_medium_of(path, dos_folder, on);
  }
  fw::FsStatus writes_move_times(const std::string& host_folder, bool* moved) override {
    return host_.writes_move_times(host_folder, moved);
  }
  const std::string& temporary_folder() const override { return host_.temporary_folder(); }
  fw::FsStatus folder_medium(const std::string& host_folder, MediumFacts* medium) override {
    return host_.folder_medium(host_folder, medium);
  }
  fw::FsStatus make_private_folder(const std::string& parent, std::unique_ptr<PrivateFolder>* folder) override {
    return host_.make_private_folder(parent, folder);
  }
  fw::FsStatus go_into(const std::string& host_folder) override { return host_.go_into(host_folder); }
  const std::string& own_procedures() const override { return host_.own_procedures(); }
  fw::FsStatus list_folder(const std::string& host_folder, std::vector<FolderEntry>* entries) override {
    return host_.list_folder(host_folder, entries);
  }
  std::string why_not_trusted(const std::string& host_path) override { return host_.why_not_trusted(host_path); }
  std::string suite_program(const std::string& name) override { return host_.suite_program(name); }
  fw::FsStatus run_program(const std::string& path, const std::vector<std::string>& arguments, const ChildInput& input,
                           const Tick& tick, int* exit_status) override {
    return host_.run_program(path, arguments, input, tick, exit_status);
  }
  fw::FsStatus run_batch_program(const std::string& name, const std::vector<std::string>& arguments, const Tick& tick,
                                 int* exit_status) override {
    return host_.run_batch_program(name, arguments, tick, exit_status);
  }
  bool interrupted() override { return host_.interrupted(); }

 private:
  static bool on_a(std::string_view dos_path) {
    return dos_path.size() >= 2 && (dos_path[0] == 'A' || dos_path[0] == 'a') && dos_path[1] == ':';
  }
  static fw::FsStatus unmapped() { return fw::FsStatus::failure(fw::dos::kInvalidDrive); }

  Host& host_;
};

}  // namespace procedures
