// Buffered writing of whole records. Records collect in one large buffer and
// go out in few large writes. When a write fails, the records that reached
// the file before it stay and a partly written record is cut away again at
// once (the file holds whole records only, whatever comes next); the rest of
// the buffer then goes out one record per write, so that every record the
// device takes is kept and every record it refuses is reported on its own
// and dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/files/device_error.h"
#include "framework/files/file_system.h"

namespace fw {

// Told of each record that could not be written, with the failure (its
// extended error code and host error). May throw (a halt choice other than CONTINUE); the writer stays
// consistent: the records after the failing one remain buffered.
class WriteFailureHandler {
 public:
  virtual ~WriteFailureHandler() = default;
  virtual void record_lost(const FsStatus& failure) = 0;
};

struct WriteContext {
  CriticalErrorPrompt* prompt;
  WriteFailureHandler* failure;
};

class RecordWriter {
 public:
  // `position`: where the first record goes (the file's position now).
  // `fixed_length`: the length of every record, or 0 when they vary (text).
  RecordWriter(FileSystem* file_system, int handle, int64_t position, int fixed_length,
               size_t buffer_size = kDefaultBufferSize);

  // Adds one record: `size` bytes, followed by a CR when `carriage_return`.
  // Writes the buffer out when it is full.
  void append(const char* data, size_t size, bool carriage_return, const WriteContext& context) {
    if (!carriage_return && append_buffered(data, size)) return;
    append_slowly(data, size, carriage_return, context);
  }

  // Adds a fixed-length record when it goes into the buffer without a
  // write: the copy and nothing else, inline. False, and nothing done,
  // when append must do it.
  bool append_buffered(const char* data, size_t size) {
    if (end_ + size >= fast_limit_) return false;
    std::memcpy(buffer_.get() + end_, data, size);
    end_ += size;
    return true;
  }

  // Room for a fixed-length record of `size` bytes at the end of the
  // buffer, to be built there and then taken with commit_slot: no copy of
  // the record at all. Null when the record needs the slower way in (the
  // first record, a full buffer).
  char* open_slot(size_t size) {
    if (end_ + size >= fast_limit_) return nullptr;
    return buffer_.get() + end_;
  }
  // Takes the record built at `slot` as the next one. False, and nothing
  // done, when the slot is no longer where the next record goes (a
  // write-out came between): the record must then be appended.
  bool commit_slot(const char* slot, size_t size) {
    if (slot != buffer_.get() + end_ || end_ + size >= fast_limit_) return false;
    end_ += size;
    return true;
  }

  // Writes out every buffered record. A call made while a write-out is
  // already under way (from the halt it shows) returns at once.
  void flush(const WriteContext& context);

  // Writes out, then waits until the records are on the medium.
  void flush_and_sync(const WriteContext& context);

  // At the end of the run, whatever ended it: cuts the file back to its
  // length before the first record plus a whole number of records, should
  // anything have left a piece of one after them. A device has nothing to
  // cut. Fails as the file services' size and truncate do.
  FsStatus keep_whole_records();

  bool empty() const { return done_ == end_; }

  static constexpr size_t kDefaultBufferSize = 64 << 10;

 private:
  void append_slowly(const char* data, size_t size, bool carriage_return, const WriteContext& context);
  // The buffer's record around byte `index`: [*start, *finish).
  void record_around(size_t index, size_t* start, size_t* finish) const;
  void make_room(size_t size, const WriteContext& context);
  void reset_if_done();
  // One write call: the rest of the buffer, or after a failure the next
  // record alone.
  FsStatus write_out();
  // Cuts away the part of the record at done_ that reached the file, and
  // moves done_ back to that record's start.
  void cut_broken_record();

  FileSystem* file_system_;
  int handle_;
  int64_t file_position_;   // where the byte at done_ goes
  int64_t start_position_;  // where the first record went
  size_t buffer_size_;
  std::unique_ptr<char[]> buffer_;  // allocated at the first record, not cleared
  size_t capacity_ = 0;             // of buffer_
  size_t fast_limit_ = 0;           // fixed-length records below this go in inline
  size_t fixed_length_;
  std::vector<size_t> ends_;  // end of each buffered record, in order (text only)
  size_t done_ = 0;           // bytes before this are on the file (or lost)
  size_t end_ = 0;
  bool flushing_ = false;
  bool one_by_one_ = false;  // a write of this buffer failed
  bool wrote_ = false;       // a write was made at all
};

}  // namespace fw
