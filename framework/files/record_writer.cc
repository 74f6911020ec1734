#include "framework/files/record_writer.h"

#include <algorithm>
#include <cstring>

namespace fw {

RecordWriter::RecordWriter(FileSystem* file_system, int handle, int64_t position, int fixed_length, size_t buffer_size)
    : file_system_(file_system),
      handle_(handle),
      file_position_(position),
      start_position_(position),
      buffer_size_(buffer_size < 16 ? 16 : buffer_size),
      fixed_length_(fixed_length > 0 ? static_cast<size_t>(fixed_length) : 0) {}

void RecordWriter::append_slowly(const char* data, size_t size, bool carriage_return, const WriteContext& context) {
  size_t total = size + (carriage_return ? 1 : 0);
  // Nearly every record fits the buffer as it is.
  if (end_ + total > capacity_) make_room(total, context);
  std::memcpy(buffer_.get() + end_, data, size);
  if (carriage_return) buffer_[end_ + size] = '\r';
  end_ += total;
  if (!fixed_length_) ends_.push_back(end_);
  if (end_ >= buffer_size_) flush(context);
}

void RecordWriter::make_room(size_t size, const WriteContext& context) {
  if (!buffer_) {
    // Room for a whole buffer plus the record that fills it.
    capacity_ = buffer_size_ + 1024;
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    if (fixed_length_) fast_limit_ = buffer_size_;
    if (!fixed_length_) ends_.reserve(256);
  }
  if (end_ + size <= capacity_) return;
  // Only after a failed write-out that was not continued: keep the records
  // still buffered and move them to the front.
  if (done_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + done_, end_ - done_);
    ends_.erase(ends_.begin(), std::upper_bound(ends_.begin(), ends_.end(), done_));
    for (size_t& end : ends_) end -= done_;
    end_ -= done_;
    done_ = 0;
  }
  if (end_ + size > capacity_) flush(context);
}

void RecordWriter::record_around(size_t index, size_t* start, size_t* finish) const {
  if (fixed_length_) {
    *start = index / fixed_length_ * fixed_length_;
    *finish = std::min(*start + fixed_length_, end_);
    return;
  }
  auto after = std::upper_bound(ends_.begin(), ends_.end(), index);
  *finish = after == ends_.end() ? end_ : *after;
  *start = after == ends_.begin() ? 0 : *(after - 1);
}

void RecordWriter::reset_if_done() {
  if (done_ == end_) {
    done_ = end_ = 0;
    ends_.clear();
    one_by_one_ = false;  // the next buffer goes out in one write again
  }
}

void RecordWriter::flush(const WriteContext& context) {
  if (flushing_) return;
  flushing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{flushing_};

  while (done_ < end_) {
    FsStatus status = with_device_retry(context.prompt, [&] { return write_out(); });
    if (status.ok()) continue;
    // The record at done_ is lost; the records after it still go out.
    size_t start, finish;
    record_around(done_, &start, &finish);
    done_ = finish;
    reset_if_done();
    if (context.failure) context.failure->record_lost(status);
  }
  reset_if_done();
}

FsStatus RecordWriter::write_out() {
  size_t stop = end_;
  if (one_by_one_) {
    size_t start;
    record_around(done_, &start, &stop);
  }
  size_t written = 0;
  wrote_ = true;
  FsStatus status = file_system_->write(handle_, buffer_.get() + done_, stop - done_, &written);
  done_ += written;
  file_position_ += static_cast<int64_t>(written);
  if (status.ok()) return status;
  // A block that failed tells nothing of which of its records the device
  // would take: the rest of the buffer goes out a record at a time, and
  // each record that fails is reported on its own.
  one_by_one_ = true;
  cut_broken_record();
  return status;
}

void RecordWriter::cut_broken_record() {
  size_t start, finish;
  record_around(done_, &start, &finish);
  if (done_ == start) return;
  // Cut before anything else can happen (the prompt, a halt, the end of the
  // run), so that the file holds whole records whatever comes next. Should
  // the cut fail, the next record overwrites the piece, and the end of the
  // run cuts again.
  const int64_t record_position = file_position_ - static_cast<int64_t>(done_ - start);
  int64_t ignored;
  (void)file_system_->truncate(handle_, record_position);
  (void)file_system_->seek(handle_, record_position, Whence::kStart, &ignored);
  file_position_ = record_position;
  done_ = start;
}

FsStatus RecordWriter::keep_whole_records() {
  if (!wrote_) return FsStatus::success();
  int64_t size = 0;
  if (FsStatus status = file_system_->size(handle_, &size); !status.ok()) return status;
  if (size < 0) return FsStatus::success();  // a device: nothing to cut
  int64_t whole = file_position_;
  if (fixed_length_ && size >= start_position_) {
    const int64_t length = static_cast<int64_t>(fixed_length_);
    whole = start_position_ + (size - start_position_) / length * length;
  }
  if (size <= whole) return FsStatus::success();
  return file_system_->truncate(handle_, whole);
}

void RecordWriter::flush_and_sync(const WriteContext& context) {
  flush(context);
  FsStatus status = with_device_retry(context.prompt, [&] { return file_system_->sync(handle_); });
  if (!status.ok() && context.failure) context.failure->record_lost(status);
}

}  // namespace fw
