// A file system double for tests: forwards to a real one and fails the one
// call it is told to, recording every write and sync it sees.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "framework/files/file_system.h"

namespace fw::testing {

class FaultFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  // Write call number `call` (from 1) lets `keep` bytes through, then fails
  // with `status`; `times` consecutive calls from there fail the same way.
  void fail_write(int call, size_t keep, FsStatus status, int times = 1) {
    write_call_ = call;
    write_keep_ = keep;
    write_status_ = status;
    write_times_ = times;
  }
  // Every sync fails with `status` (`times` times).
  void fail_sync(FsStatus status, int times = 1) {
    sync_status_ = status;
    sync_times_ = times;
  }
  // Every open_input, open_update, open_host_input and create fails with `status` (`times` times).
  void fail_open(FsStatus status, int times = 1) {
    open_status_ = status;
    open_times_ = times;
  }
  // Every read fails with `status` (`times` times).
  void fail_read(FsStatus status, int times = 1) {
    read_status_ = status;
    read_times_ = times;
  }

  FsStatus open_input(std::string_view path, Share share, int* handle) override {
    if (open_times_ > 0) return --open_times_, *handle = -1, open_status_;
    return ForwardingFileSystem::open_input(path, share, handle);
  }
  FsStatus open_update(std::string_view path, int* handle) override {
    if (open_times_ > 0) return --open_times_, *handle = -1, open_status_;
    return ForwardingFileSystem::open_update(path, handle);
  }
  FsStatus create(std::string_view path, CreateMode mode, int* handle) override {
    if (open_times_ > 0) return --open_times_, *handle = -1, open_status_;
    return ForwardingFileSystem::create(path, mode, handle);
  }
  FsStatus open_host_input(std::string_view path, int* handle) override {
    if (open_times_ > 0) return --open_times_, *handle = -1, open_status_;
    return ForwardingFileSystem::open_host_input(path, handle);
  }
  FsStatus read(int handle, char* data, size_t size, size_t* got) override {
    if (read_times_ > 0) return --read_times_, *got = 0, read_status_;
    return ForwardingFileSystem::read(handle, data, size, got);
  }
  FsStatus write(int handle, const char* data, size_t size, size_t* written) override {
    ++write_calls_;
    if (write_calls_ >= write_call_ && write_calls_ < write_call_ + write_times_) {
      size_t keep = std::min(write_keep_, size);
      FsStatus status = ForwardingFileSystem::write(handle, data, keep, written);
      writes.push_back(std::string(data, keep) + "<fail>");
      return status.ok() ? write_status_ : status;
    }
    writes.emplace_back(data, size);
    return ForwardingFileSystem::write(handle, data, size, written);
  }
  FsStatus sync(int handle) override {
    ++syncs;
    if (sync_times_ > 0) return --sync_times_, sync_status_;
    return ForwardingFileSystem::sync(handle);
  }

  std::vector<std::string> writes;  // what each write call was given
  int syncs = 0;

 private:
  int write_calls_ = 0;
  int write_call_ = 0;
  size_t write_keep_ = 0;
  FsStatus write_status_;
  int write_times_ = 0;
  FsStatus sync_status_;
  int sync_times_ = 0;
  FsStatus open_status_;
  int open_times_ = 0;
  FsStatus read_status_;
  int read_times_ = 0;
};

}  // namespace fw::testing
