#include "framework/files/writeback-posix.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace fw {

namespace {

// Only a regular file on a device-backed file system has anything to hand
// over; memory file systems keep everything in memory anyway.
bool writeback_applies(int handle) {
  struct stat info;
  if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  struct statfs file_system;
  if (fstatfs(handle, &file_system) != 0) return false;
  return file_system.f_type != TMPFS_MAGIC && file_system.f_type != RAMFS_MAGIC;
}

}  // namespace

Writeback::Output& Writeback::output(int handle) {
  if (static_cast<size_t>(handle) >= outputs_.size()) outputs_.resize(handle + 1);
  return outputs_[handle];
}

void Writeback::wrote(int handle, size_t size) {
  if (handle < 0 || size == 0) return;
  if (last_written_ != handle && last_written_ >= 0) {
    Output& previous = outputs_[last_written_];
    if (previous.pending > 0) hand_over(last_written_, previous);
  }
  last_written_ = handle;
  Output& current = output(handle);
  if (current.applies == Applies::kUnknown) current.applies = writeback_applies(handle) ? Applies::kYes : Applies::kNo;
  if (current.applies == Applies::kNo) return;
  current.pending += size;
  if (current.pending >= kStep) hand_over(handle, current);
}

void Writeback::hand_over(int handle, Output& output) {
  output.pending = 0;
  // The whole file: only its dirty pages are looked at, so no position is
  // needed, and a range already on its way is not started twice.
  if (sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE) != 0) output.applies = Applies::kNo;
}

void Writeback::closed(int handle) {
  if (handle >= 0 && static_cast<size_t>(handle) < outputs_.size()) outputs_[handle] = Output{};
  if (last_written_ == handle) last_written_ = -1;
}

}  // namespace fw
