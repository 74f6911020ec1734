/*
 * Serves records and lines out of one buffer, whose bytes from begin_ up to end_ are still unread.
 * When these are too few, the reading methods call refill, which moves them to the front and reads
 * more behind them. A read of no bytes sets at_end_, and only then is a tail judged as a last
 * record, a last line or the end. read_at empties this state after its seek and goes on as
 * next_fixed.
 */
#include "framework/files/record_reader.h"

#include <cstring>

namespace fw {

RecordReader::RecordReader(FileSystem* file_system, int handle, size_t buffer_size)
    : file_system_(file_system), handle_(handle), buffer_size_(buffer_size < 512 ? 512 : buffer_size) {}

FsStatus RecordReader::refill(CriticalErrorPrompt* prompt) {
  if (!buffer_) {
    buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size_ + 2);
    buffer_[buffer_size_] = buffer_[buffer_size_ + 1] = ' ';
  }
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, available());
    end_ -= begin_;
    begin_ = 0;
  }
  return with_device_retry(prompt, [&] {
    // A read tried again goes on after what the failed one brought.
    const size_t wanted = buffer_size_ - end_;
    // A failed read may have filled the buffer. Its retry stops here, since a request for no bytes
    // would look like the end of the file.
    if (wanted == 0) return FsStatus::success();
    size_t got = 0;
    FsStatus status = file_system_->read(handle_, buffer_.get() + end_, wanted, &got);
    end_ += got;
    if (status.ok() && got == 0) at_end_ = true;
    return status;
  });
}

RecordReader::Result RecordReader::next_fixed(char* record, int length, CriticalErrorPrompt* prompt) {
  size_t size = static_cast<size_t>(length);
  while (available() < size && !at_end_) {
    if (FsStatus status = refill(prompt); !status.ok()) return {Outcome::kReadError, status.error, status.host_error};
  }
  size_t have = available();
  const char* start = buffer_.get() + begin_;
  if (have >= size) {
    std::memcpy(record, start, size);
    begin_ += size;
    return {Outcome::kRecord};
  }
  // The tail is taken whatever it turns out to be, so the call after a short record gives kEnd. At
  // length 1 a lone 1A is a whole record and does not get here.
  begin_ = end_;
  if (have == 0 || (have == 1 && start[0] == kDosEndOfFile)) return {Outcome::kEnd};
  std::memcpy(record, start, have);
  std::memset(record + have, ' ', size - have);
  return {Outcome::kShort, 0, 0, static_cast<int64_t>(have)};
}

RecordReader::Result RecordReader::next_fixed_in_place(char* area, int length, const char** record,
                                                       CriticalErrorPrompt* prompt) {
  if (next_buffered(length, record)) return {Outcome::kRecord};
  // A record that needs a refill first, a short one, the end, a failure:
  // all as next_fixed has them.
  *record = area;
  return next_fixed(area, length, prompt);
}

namespace {
RecordReader::Result line_end(size_t line_length, size_t size) {
  if (line_length <= size) return {RecordReader::Outcome::kRecord};
  return {RecordReader::Outcome::kTooLong, 0, 0, static_cast<int64_t>(line_length)};
}
}  // namespace

RecordReader::Result RecordReader::next_line(char* record, int length, CriticalErrorPrompt* prompt) {
  size_t size = static_cast<size_t>(length);
  std::memset(record, ' ', size);
  size_t line_length = 0;
  bool pending_cr = false;
  bool any = false;
  auto append = [&](char c) {
    if (line_length < size) record[line_length] = c;
    ++line_length;
  };
  for (;;) {
    if (begin_ == end_) {
      if (at_end_) break;
      if (FsStatus status = refill(prompt); !status.ok()) return {Outcome::kReadError, status.error, status.host_error};
      continue;
    }
    char c = buffer_[begin_++];
    any = true;
    // In A CR CR LF the first CR becomes data, the second is held in its turn, and the LF ends a
    // line of 2 characters.
    if (pending_cr) {
      pending_cr = false;
      if (c == '\n') return line_end(line_length, size);
      append('\r');
    }
    if (c == '\r') {
      pending_cr = true;
    } else {
      append(c);
    }
  }
  if (pending_cr) append('\r');
  if (!any || (line_length == 1 && record[0] == kDosEndOfFile)) {
    std::memset(record, ' ', size);
    return {Outcome::kEnd};
  }
  return line_end(line_length, size);
}

RecordReader::Result RecordReader::read_at(int64_t offset, char* record, int length, CriticalErrorPrompt* prompt) {
  int64_t position = 0;
  FsStatus status =
      with_device_retry(prompt, [&] { return file_system_->seek(handle_, offset, Whence::kStart, &position); });
  if (!status.ok()) return {Outcome::kSeekError, status.error, status.host_error};
  // Only after a seek that succeeded: a failed one leaves the buffered bytes to sequential
  // reading. A stale at_end_ would make next_fixed report the end without reading.
  begin_ = end_ = 0;
  at_end_ = false;
  return next_fixed(record, length, prompt);
}

}  // namespace fw
