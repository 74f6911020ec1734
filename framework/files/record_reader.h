// Buffered reading of fixed-length records and of CR LF text lines: one
// large read serves many records, in constant memory whatever the file's
// size or the length of its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/files/device_error.h"
#include "framework/files/file_system.h"

namespace fw {

constexpr char kDosEndOfFile = '\x1A';

class RecordReader {
 public:
  enum class Outcome {
    kRecord,     // a whole record (or line) is in the caller's record
    kEnd,        // nothing left, or only a single 1A byte
    kShort,      // a last fixed-length record shorter than the length: blank-filled
    kTooLong,    // a line longer than the record: consumed, the next read goes on after it
    kReadError,  // `error` holds the extended error code
    kSeekError,  // the position could not be set (read_at)
  };
  struct Result {
    Outcome outcome;
    int error = 0;
    int host_error = 0;  // the host's errno behind `error`, 0: none
    // kShort: the bytes of the short record; kTooLong: the line's length.
    int64_t bytes = 0;
  };

  RecordReader(FileSystem* file_system, int handle, size_t buffer_size = kDefaultBufferSize);

  // The next `length` bytes. A single 1A byte where the record would start,
  // with nothing after it, is the end of the file.
  Result next_fixed(char* record, int length, CriticalErrorPrompt* prompt);

  // The next record as next_fixed reads it, without the copy when it lies
  // whole in the buffer: *record then points at it there, valid until the
  // next read, and the two bytes after it can be read too (though they hold
  // whatever follows in the buffer, not blanks). Any other record is read into `area` (record
  // length plus 2 bytes) by next_fixed, and *record points at `area`.
  Result next_fixed_in_place(char* area, int length, const char** record, CriticalErrorPrompt* prompt);

  // The first step of next_fixed_in_place, inline: a record that lies whole
  // in the buffer. False, and nothing done, when it needs a read.
  bool next_buffered(int length, const char** record) {
    const size_t size = static_cast<size_t>(length);
    if (available() < size) return false;
    *record = buffer_.get() + begin_;
    begin_ += size;
    return true;
  }

  // The next line up to the first CR directly followed by LF (a CR or LF on
  // its own is an ordinary character; a last line without line end counts),
  // blank-filled to `length`.
  Result next_line(char* record, int length, CriticalErrorPrompt* prompt);

  // The record of `length` bytes at byte `offset`, as next_fixed reads it;
  // sequential reading goes on after it.
  Result read_at(int64_t offset, char* record, int length, CriticalErrorPrompt* prompt);

  static constexpr size_t kDefaultBufferSize = 64 << 10;

 private:
  // Reads more into the buffer after what is left; sets at_end_ when the
  // file has no more.
  FsStatus refill(CriticalErrorPrompt* prompt);
  size_t available() const { return end_ - begin_; }

  FileSystem* file_system_;
  int handle_;
  size_t buffer_size_;
  // Allocated at the first read: buffer_size_ bytes of the file and two
  // blanks after them, so that a record read in place at the end of the
  // buffer has its two bytes after it as well. The file's part is not
  // cleared first: the reads overwrite it.
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
};

}  // namespace fw
