// A file system over files held in memory, for fuzz targets and tests that
// need no disk: paths are taken as they stand, handles index the open files.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/files/file_system.h"

namespace fw::testing {

// Keeps each file's bytes in one map keyed by path, which a test can fill beforehand and inspect
// afterwards. Opening or creating appends an entry with a path and a position, and the handle is
// that entry's index. Reads, writes and seeks go through the entry to the map, so two handles on
// one path share the bytes but not the position. Closing leaves the entry in place, so handle
// numbers are not reused.
class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  FsStatus open_input(std::string_view path, Share, int* handle) override { return open(path, false, handle); }
  FsStatus open_update(std::string_view path, int* handle) override { return open(path, false, handle); }
  FsStatus create(std::string_view path, CreateMode mode, int* handle) override {
    if (mode == CreateMode::kNew && files.count(std::string(path))) return FsStatus::failure(dos::kFileExists, EEXIST);
    // Indexing the map adds an empty file when the path is new; an existing file keeps its bytes
    // unless the mode is kEmpty.
    std::string& bytes = files[std::string(path)];
    if (mode == CreateMode::kEmpty) bytes.clear();
    return open(path, true, handle);
  }
  FsStatus read(int handle, char* data, size_t size, size_t* got) override {
    Open& file = open_[handle];
    const std::string& bytes = files[file.path];
    // A position past the end is clamped, so the subtraction below cannot wrap and the read gets 0
    // bytes.
    size_t start = std::min(file.position, bytes.size());
    *got = std::min(size, bytes.size() - start);
    std::memcpy(data, bytes.data() + start, *got);
    file.position = start + *got;
    return FsStatus::success();
  }
  FsStatus write(int handle, const char* data, size_t size, size_t* written) override {
    Open& file = open_[handle];
    std::string& bytes = files[file.path];
    // Fills the gap left by a seek past the end; replace would throw on a position beyond the
    // size.
    if (bytes.size() < file.position) bytes.resize(file.position, '\0');
    // Overwrites what is there and extends the rest: 5 bytes at position 4 of a 6-byte file
    // replace 2 and leave 9.
    bytes.replace(file.position, std::min(size, bytes.size() - file.position), data, size);
    file.position += size;
    *written = size;
    return FsStatus::success();
  }
  FsStatus seek(int handle, int64_t offset, Whence whence, int64_t* position) override {
    Open& file = open_[handle];
    int64_t base = whence == Whence::kStart     ? 0
                   : whence == Whence::kCurrent ? static_cast<int64_t>(file.position)
                                                : static_cast<int64_t>(files[file.path].size());
    // Checked before the cast, which would turn a negative offset into a huge position.
    if (base + offset < 0) return FsStatus::failure(dos::kGeneralFailure);
    file.position = static_cast<size_t>(base + offset);
    *position = base + offset;
    return FsStatus::success();
  }
  FsStatus size(int handle, int64_t* size) override {
    *size = static_cast<int64_t>(files[open_[handle].path].size());
    return FsStatus::success();
  }
  FsStatus truncate(int handle, int64_t size) override {
    files[open_[handle].path].resize(static_cast<size_t>(size));
    return FsStatus::success();
  }
  FsStatus sync(int) override { return FsStatus::success(); }
  FsStatus close(int) override { return FsStatus::success(); }
  bool same_file(int a, int b) override { return open_[a].path == open_[b].path; }
  std::string last_refusal() const override { return ""; }

 private:
  struct Open {
    std::string path;
    size_t position = 0;
  };
  FsStatus open(std::string_view path, bool created, int* handle) {
    if (!created && !files.count(std::string(path))) {
      *handle = -1;
      return FsStatus::failure(dos::kFileNotFound);
    }
    open_.push_back({std::string(path), 0});
    *handle = static_cast<int>(open_.size() - 1);
    return FsStatus::success();
  }
  std::vector<Open> open_;
};

}  // namespace fw::testing
