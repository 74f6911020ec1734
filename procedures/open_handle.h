// A handle of the file services, closed when it goes: a way out between
// the open and the close leaves no file open.
#pragma once

#include "framework/files/file_system.h"

namespace procedures {

class OpenHandle {
 public:
  explicit OpenHandle(fw::FileSystem& fs) : fs_(fs) {}
  ~OpenHandle() {
    if (handle_ >= 0) (void)fs_.close(handle_);
  }
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;

  // Where an open puts the handle.
  int* out() { return &handle_; }
  int get() const { return handle_; }
  // The close whose failure the caller answers (a write's last data).
  fw::FsStatus close() {
    fw::FsStatus status = fs_.close(handle_);
    handle_ = -1;
    return status;
  }

 private:
  fw::FileSystem& fs_;
  int handle_ = -1;
};

}  // namespace procedures
