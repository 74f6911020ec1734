// A file services double for fault injection in whole program runs: it
// forwards to the real file services and fails chosen calls on one file,
// known by the DOS path that the program opens (the default "NAME.DAT" when
// it has no assignment). A program opens and uses many files at once, so a
// fault names its file; the calls on every other file go through untouched.
#pragma once

#include <strings.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/files/file_system.h"

namespace e2e {

enum class Call { kOpen, kRead, kWrite, kSeek, kSync };

struct Fault {
  Call call;
  std::string path;        // DOS path as opened, compared without regard to case
  int after = 0;           // calls of this kind on this file that succeed first
  fw::FsStatus status;     // what the failing calls report
  int times = 1;           // consecutive failing calls
  size_t keep = 0;         // a failing write lets this many bytes through first
};

class FileFaults : public fw::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;

  void add(Fault fault) { faults_.push_back({std::move(fault), 0}); }

  fw::FsStatus open_input(std::string_view path, fw::Share share, int* handle) override {
    return opened(path, handle, [&] { return target()->open_input(path, share, handle); });
  }
  fw::FsStatus open_update(std::string_view path, int* handle) override {
    return opened(path, handle, [&] { return target()->open_update(path, handle); });
  }
  fw::FsStatus create(std::string_view path, fw::CreateMode mode, int* handle) override {
    return opened(path, handle, [&] { return target()->create(path, mode, handle); });
  }
  fw::FsStatus read(int handle, char* data, size_t size, size_t* got) override {
    *got = 0;
    if (const Fault* fault = failing(Call::kRead, path_of(handle))) return fault->status;
    return target()->read(handle, data, size, got);
  }
  fw::FsStatus write(int handle, const char* data, size_t size, size_t* written) override {
    *written = 0;
    if (const Fault* fault = failing(Call::kWrite, path_of(handle))) {
      fw::FsStatus status = target()->write(handle, data, std::min(fault->keep, size), written);
      return status.ok() ? fault->status : status;
    }
    return target()->write(handle, data, size, written);
  }
  fw::FsStatus seek(int handle, int64_t offset, fw::Whence whence, int64_t* position) override {
    if (const Fault* fault = failing(Call::kSeek, path_of(handle))) return fault->status;
    return target()->seek(handle, offset, whence, position);
  }
  fw::FsStatus sync(int handle) override {
    if (const Fault* fault = failing(Call::kSync, path_of(handle))) return fault->status;
    return target()->sync(handle);
  }
  fw::FsStatus close(int handle) override {
    paths_.erase(handle);
    return target()->close(handle);
  }

 private:
  struct Armed {
    Fault fault;
    int seen = 0;  // calls of its kind on its file so far
  };

  template <typename Open>
  fw::FsStatus opened(std::string_view path, int* handle, Open open) {
    if (const Fault* fault = failing(Call::kOpen, path)) {
      *handle = -1;
      return fault->status;
    }
    fw::FsStatus status = open();
    if (status.ok()) paths_[*handle] = std::string(path);
    return status;
  }

  std::string path_of(int handle) const {
    auto found = paths_.find(handle);
    return found == paths_.end() ? std::string() : found->second;
  }

  // The fault that strikes this call, if any; counts the call.
  const Fault* failing(Call call, std::string_view path) {
    const Fault* strikes = nullptr;
    for (Armed& armed : faults_) {
      const Fault& f = armed.fault;
      if (f.call != call || f.path.size() != path.size() ||
          strncasecmp(f.path.data(), path.data(), path.size()) != 0)
        continue;
      int number = armed.seen++;
      if (!strikes && number >= f.after && number < f.after + f.times) strikes = &f;
    }
    return strikes;
  }

  std::vector<Armed> faults_;
  std::map<int, std::string> paths_;
};

}  // namespace e2e
