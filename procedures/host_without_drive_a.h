// The procedures' host as another sees it but without drive A:: every DOS
// path on A: is of a drive that is not mapped. A join run on it takes its section
// from the current directory, as the join of a command file does where
// DOS_DRIVE_A is not set: a rebuild joins so the sections that it rebuilt
// from recovery diskettes, with every check of a join.
#pragma once

#include <memory>
#include <string>

#include "procedures/drive_host.h"

namespace procedures {

class HostWithoutDriveA : public DriveHost {
 public:
  explicit HostWithoutDriveA(DriveHost& host) : host_(host) {}

  fw::FileSystem& file_system() override { return host_.file_system(); }
  fw::FsStatus host_path(std::string_view dos_path, std::string* path) override {
    return on_a(dos_path) ? unmapped() : host_.host_path(dos_path, path);
  }
  fw::FsStatus facts(std::string_view dos_path, FileFacts* facts) override {
    return on_a(dos_path) ? unmapped() : host_.facts(dos_path, facts);
  }
  fw::FsStatus name_facts(std::string_view dos_path, FileFacts* facts) override {
    return on_a(dos_path) ? unmapped() : host_.name_facts(dos_path, facts);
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
  fw::FsStatus sync_folder(std::string_view dos_folder) override {
    return on_a(dos_folder) ? unmapped() : host_.sync_folder(dos_folder);
  }
  fw::FsStatus on_medium_of(const std::string& path, std::string_view dos_folder, bool* on) override {
    return on_a(dos_folder) ? unmapped() : host_.on_medium_of(path, dos_folder, on);
  }
  ChildProcesses& children() override { return host_.children(); }
  bool interrupted() override { return host_.interrupted(); }

 private:
  static bool on_a(std::string_view dos_path) {
    return dos_path.size() >= 2 && (dos_path[0] == 'A' || dos_path[0] == 'a') && dos_path[1] == ':';
  }
  static fw::FsStatus unmapped() { return fw::FsStatus::failure(fw::dos::kInvalidDrive); }

  DriveHost& host_;
};

}  // namespace procedures
