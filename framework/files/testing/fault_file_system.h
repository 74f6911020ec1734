// The fault double of the file services: forwards every call to a real file
// system and fails the calls it is told to, recording every write and sync
// it sees. One double serves the unit tests of the record files (a fault on
// whatever file the call is for) and whole program runs, where many files
// are open at once and a fault names its file by the DOS path the program
// opens (the default "NAME.DAT" when it has no assignment); the calls on
// every other file then go through untouched.
#pragma once

#include <strings.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/file_system.h"

namespace fw::testing {

enum class Call {
  kOpen,  // open_input, open_update, create and open_host_input alike
  kRead,
  kWrite,
  kSeek,
  kTruncate,
  kSync,
};

struct Fault {
  Call call;
  std::string path;  // DOS path as opened, without regard to case; "" any file
  int after = 0;     // calls of this kind (on this file) that succeed first
  FsStatus status;   // what the failing calls report
  int times = 1;     // consecutive failing calls
  size_t keep = 0;   // a failing read or write moves this many bytes first (fewer than asked)
};

class FaultFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  void add(Fault fault) { faults_.push_back({std::move(fault), 0}); }
  // Every call goes through again.
  void clear() { faults_.clear(); }

  FsStatus open_input(std::string_view path, Share share, int* handle) override {
    return opened(path, handle, [&] { return target()->open_input(path, share, handle); });
  }
  FsStatus open_update(std::string_view path, int* handle) override {
    return opened(path, handle, [&] { return target()->open_update(path, handle); });
  }
  FsStatus create(std::string_view path, CreateMode mode, int* handle) override {
    return opened(path, handle, [&] { return target()->create(path, mode, handle); });
  }
  FsStatus read(int handle, char* data, size_t size, size_t* got) override {
    *got = 0;
    if (const Fault* fault = failing(Call::kRead, path_of(handle))) {
      if (fault->keep == 0) return fault->status;
      FsStatus status = target()->read(handle, data, std::min(fault->keep, size > 0 ? size - 1 : 0), got);
      return status.ok() ? fault->status : status;
    }
    return target()->read(handle, data, size, got);
  }
  FsStatus write(int handle, const char* data, size_t size, size_t* written) override {
    *written = 0;
    if (const Fault* fault = failing(Call::kWrite, path_of(handle))) {
      // Never all of it: a write that put every byte did not fail.
      const size_t keep = std::min(fault->keep, size > 0 ? size - 1 : 0);
      writes.push_back(std::string(data, keep) + "<fail>");
      FsStatus status = target()->write(handle, data, keep, written);
      return status.ok() ? fault->status : status;
    }
    writes.emplace_back(data, size);
    return target()->write(handle, data, size, written);
  }
  FsStatus seek(int handle, int64_t offset, Whence whence, int64_t* position) override {
    if (const Fault* fault = failing(Call::kSeek, path_of(handle))) return fault->status;
    return target()->seek(handle, offset, whence, position);
  }
  FsStatus truncate(int handle, int64_t size) override {
    if (const Fault* fault = failing(Call::kTruncate, path_of(handle))) return fault->status;
    return target()->truncate(handle, size);
  }
  FsStatus sync(int handle) override {
    ++syncs;
    if (const Fault* fault = failing(Call::kSync, path_of(handle))) return fault->status;
    return target()->sync(handle);
  }
  FsStatus close(int handle) override {
    paths_.erase(handle);
    return target()->close(handle);
  }
  FsStatus open_host_input(std::string_view path, int* handle) override {
    return opened(path, handle, [&] { return target()->open_host_input(path, handle); });
  }
  std::string last_refusal() const override { return injected_ ? "" : target()->last_refusal(); }

  std::vector<std::string> writes;  // what each write call was given; "<fail>" ends a failing one
  int syncs = 0;

 private:
  struct Armed {
    Fault fault;
    int seen = 0;  // calls of its kind on its file so far
  };

  template <typename Open>
  FsStatus opened(std::string_view path, int* handle, Open open) {
    if (const Fault* fault = failing(Call::kOpen, path)) {
      *handle = -1;
      return fault->status;
    }
    FsStatus status = open();
    if (status.ok()) paths_[*handle] = std::string(path);
    return status;
  }

  std::string path_of(int handle) const {
    auto found = paths_.find(handle);
    return found == paths_.end() ? std::string() : found->second;
  }

  static bool names(const Fault& fault, std::string_view path) {
    return fault.path.empty() ||
           (fault.path.size() == path.size() && strncasecmp(fault.path.data(), path.data(), path.size()) == 0);
  }

  // The fault that strikes this call, if any; counts the call.
  const Fault* failing(Call call, std::string_view path) {
    const Fault* strikes = nullptr;
    for (Armed& armed : faults_) {
      const Fault& fault = armed.fault;
      if (fault.call != call || !names(fault, path)) continue;
      const int number = armed.seen++;
      if (!strikes && number >= fault.after && number < fault.after + fault.times) strikes = &fault;
    }
    injected_ = strikes != nullptr;
    return strikes;
  }

  std::vector<Armed> faults_;
  std::map<int, std::string> paths_;
  bool injected_ = false;  // the last call looked at failed here
};

}  // namespace fw::testing
