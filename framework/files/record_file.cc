#include "framework/files/record_file.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "framework/cycle/run.h"
#include "framework/files/device_error.h"
#include "framework/files/dos_path.h"
#include "framework/files/file_system.h"
#include "framework/files/record_reader.h"
#include "framework/files/record_writer.h"
#include "framework/unwind.h"

namespace fw {

namespace {

using enum HaltCode;

// What a halt of this file adds on its reason line: the host file and, for
// a failure of the system, its own words.
HaltDetail detail_of(Run& run, const RecordFile& file, const FsStatus& failure = {}) {
  HaltDetail detail;
  if (!file.path().empty()) detail.host_path = run.file_system().host_path_of(file.path());
  if (!failure.ok()) detail.error_text = failure.text();
  return detail;
}

// The same for an outcome of the reader: its failure, or its figures (the
// bytes of a short record, the length of a long line).
HaltDetail detail_of(Run& run, const RecordFile& file, const RecordReader::Result& result) {
  HaltDetail detail = detail_of(run, file, FsStatus::failure(result.error, result.host_error));
  if (result.outcome == RecordReader::Outcome::kShort || result.outcome == RecordReader::Outcome::kTooLong)
    detail.count = result.bytes;
  detail.record_length = file.record_length();
  return detail;
}

// The critical error prompt of a run: other files' buffers go out first.
// One is made for every record read or written, so the console prompt is
// only put together when a device has failed.
class RunPrompt : public CriticalErrorPrompt {
 public:
  RunPrompt(Run& run, const RecordFile& file) : run_(run), file_(file) {}
  bool retry(const FsStatus& failure) override {
    Run& run = run_;
    return ConsoleCriticalErrorPrompt(
               run.platform().console, [&run] { run.flush_files(); }, file_.name(), detail_of(run, file_).host_path)
        .retry(failure);
  }

 private:
  Run& run_;
  const RecordFile& file_;
};

class HaltOnWriteFailure : public WriteFailureHandler {
 public:
  HaltOnWriteFailure(Run& run, const RecordFile& file) : run_(run), file_(file) {}
  void record_lost(const FsStatus& failure) override {
    run_.halt(file_halt_code(kWriteError, failure.error), &file_, detail_of(run_, file_, failure));
  }

 private:
  Run& run_;
  const RecordFile& file_;
};

// What the operator is told where no halt stands: one line on standard
// error.
void tell_operator(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The name and extension of a path alone: where the second try of an input
// open looks (the current directory, as no library directory is configured).
std::string name_and_extension(const std::string& path) {
  size_t start = path.find_last_of(":\\");
  return start == std::string::npos ? path : path.substr(start + 1);
}

}  // namespace

RecordFile::RecordFile(const FileDeclaration& declaration)
    : File(declaration.name), declaration_(declaration), name_text_(declaration.name) {
  if (declaration.record_length < 1 || declaration.record_length > kMaxRecordLength)
    throw std::length_error(name_text_ + ": record length " + std::to_string(declaration.record_length) +
                            " is not 1 to " + std::to_string(kMaxRecordLength));
  declaration_.name = name_text_;
  record_.fill(' ');
  current_ = record_.data();
  area_ = record_.data();
}

RecordFile::~RecordFile() = default;

void RecordFile::keep_area() {
  std::memcpy(record_.data(), area_, static_cast<size_t>(declaration_.record_length));
  area_ = record_.data();
  area_in_buffer_ = false;
}
int RecordFile::record_length() const { return declaration_.record_length; }

bool RecordFile::is_output() const {
  return declaration_.use == FileUse::kOutput || declaration_.use == FileUse::kExtend;
}

void RecordFile::open(Run& run) {
  path_ = file_path(path_text(name(), run.platform().assignments));
  switch (declaration_.use) {
    case FileUse::kInput:
    case FileUse::kPrimaryInput: open_input(run); break;
    case FileUse::kOutput: open_output(run); break;
    case FileUse::kExtend: open_for_extension(run); break;
  }
}

void RecordFile::open_input(Run& run) {
  if (device_of(path_) == DosDevice::kPrinter) {
    run.halt(kPrinterAsInput, this, detail_of(run, *this));
    return;
  }
  FileSystem& fs = run.file_system();
  RunPrompt prompt(run, *this);
  auto try_open = [&](const std::string& path) {
    FsStatus status = with_device_retry(&prompt, [&] { return fs.open_input(path, Share::kDenyWriters, &handle_); });
    if (status.ok()) return status;
    return with_device_retry(&prompt, [&] { return fs.open_input(path, Share::kDenyNone, &handle_); });
  };
  FsStatus status = try_open(path_);
  // A file the file services refused themselves (several names match, it is
  // an output of this run) is not looked for elsewhere: that would be a
  // guess too.
  const std::string reason = status.ok() ? "" : fs.last_refusal();
  if (!status.ok() && reason.empty()) {
    std::string alone = name_and_extension(path_);
    if (alone != path_) status = try_open(alone);
  }
  if (!status.ok()) {
    halt_open_failure(run, kOpenError, status, reason);
    return;
  }
  state_ = State::kOpen;
  reader_ = std::make_unique<RecordReader>(&fs, handle_);
}

void RecordFile::open_output(Run& run) {
  FileSystem& fs = run.file_system();
  RunPrompt prompt(run, *this);
  FsStatus status = with_device_retry(&prompt, [&] { return fs.create(path_, CreateMode::kEmpty, &handle_); });
  if (!status.ok()) {
    halt_open_failure(run, kCreateError, status, fs.last_refusal());
    return;
  }
  state_ = State::kOpen;
  start_writing(run, 0);
}

// The existing content stays. The path is taken as assigned: looking for a
// file of the same name elsewhere (as an input open does) could append to
// a different file than the one meant.
void RecordFile::open_for_extension(Run& run) {
  FileSystem& fs = run.file_system();
  RunPrompt prompt(run, *this);
  if (FsStatus status = open_or_create(fs, &prompt); !status.ok()) {
    halt_open_failure(run, kCreateError, status, fs.last_refusal());
    return;
  }
  state_ = State::kOpen;
  int64_t position = 0;
  FsStatus status = find_end(fs, &prompt, &position);
  if (status.ok()) status = back_over_end_mark(fs, &prompt, &position);
  if (!status.ok()) {
    run.halt(file_halt_code(kReadError, status.error), this, detail_of(run, *this, status));
    return;
  }
  start_writing(run, position);
}

// Step 1: a file that cannot be opened is created, without emptying
// anything that exists.
FsStatus RecordFile::open_or_create(FileSystem& fs, CriticalErrorPrompt* prompt) {
  FsStatus status = with_device_retry(prompt, [&] { return fs.open_update(path_, &handle_); });
  if (status.ok()) return status;
  return with_device_retry(prompt, [&] { return fs.create(path_, CreateMode::kKeep, &handle_); });
}

// Step 2: the records go after the file's last byte. A device has no end:
// they go where it takes them.
FsStatus RecordFile::find_end(FileSystem& fs, CriticalErrorPrompt* prompt, int64_t* end) {
  *end = 0;
  if (device_of(path_) != DosDevice::kNone) return FsStatus::success();
  return with_device_retry(prompt, [&] { return fs.seek(handle_, 0, Whence::kEnd, end); });
}

// Step 3: the records start on a final end-of-file mark
// (end_mark_gives_way), else after the last byte.
FsStatus RecordFile::back_over_end_mark(FileSystem& fs, CriticalErrorPrompt* prompt, int64_t* position) {
  const int64_t size = *position;
  if (size == 0) return FsStatus::success();
  char last = 0;
  size_t got = 0;
  int64_t ignored = 0;
  FsStatus status = with_device_retry(prompt, [&] { return fs.seek(handle_, size - 1, Whence::kStart, &ignored); });
  if (status.ok()) status = with_device_retry(prompt, [&] { return fs.read(handle_, &last, 1, &got); });
  if (status.ok() && got != 1) status = FsStatus::failure(dos::kGeneralFailure);
  if (!status.ok() || !end_mark_gives_way(size, last, declaration_.record_length)) return status;
  return with_device_retry(prompt, [&] { return fs.seek(handle_, size - 1, Whence::kStart, position); });
}

// A refusal of the file services says what the error code cannot.
void RecordFile::halt_open_failure(Run& run, HaltCode base, FsStatus status, const std::string& refusal) {
  handle_ = -1;
  HaltDetail detail = detail_of(run, *this, status);
  if (!refusal.empty()) detail.error_text = refusal;
  run.halt(file_halt_code(base, status.error), this, detail);
}

void RecordFile::start_writing(Run& run, int64_t position) {
  FileSystem& fs = run.file_system();
  int fixed = declaration_.form == RecordForm::kFixed ? declaration_.record_length : 0;
  writer_ = std::make_unique<RecordWriter>(&fs, handle_, position, fixed);
  for (File* file : run.files()) {
    auto* other = dynamic_cast<RecordFile*>(file);
    if (other == nullptr || other == this || !other->writer_ || !other->is_open()) continue;
    if (!fs.same_file(handle_, other->handle_)) continue;
    same_device_.push_back(other);
    other->same_device_.push_back(this);
  }
}

void RecordFile::flush(Run& run) {
  if (!writer_ || !is_open()) return;
  RunPrompt prompt(run, *this);
  HaltOnWriteFailure failure(run, *this);
  writer_->flush({&prompt, &failure});
}

void RecordFile::close(Run& run) {
  if (!is_open()) return;
  FileSystem& fs = run.file_system();
  if (writer_) {
    RunPrompt prompt(run, *this);
    HaltOnWriteFailure failure(run, *this);
    for (bool done = false; !done;) {
      try {
        writer_->flush_and_sync({&prompt, &failure});
        done = true;
      } catch (const SkipCycle&) {
        // There is no cycle left to skip: SKIP goes on as CONTINUE does,
        // each further record that fails halting again.
      } catch (...) {
        // The run ends at this halt or prompt. The records after the
        // failing one were written by the program before it, so they still
        // go out (a failure among them is not shown again), and the file is
        // closed.
        abandon(run);
        throw;
      }
    }
    keep_whole_records(run);
  }
  int handle = handle_;
  release();
  FsStatus status = fs.close(handle);
  if (!status.ok() && is_output()) {
    // Where the medium reports a failure only at close, the records may not
    // all be on it: that is this file's write error.
    run.halt(file_halt_code(kWriteError, status.error), this, detail_of(run, *this, status));
  }
}

void RecordFile::abandon(Run& run) {
  if (!is_open()) return;
  FileSystem& fs = run.file_system();
  if (writer_) {
    try {
      // No prompt, no halt: a record the device refuses is dropped.
      writer_->flush({nullptr, nullptr});
    } catch (...) {
      // Another signal: what is still buffered stays unwritten.
    }
    keep_whole_records(run);
  }
  int handle = handle_;
  release();
  (void)fs.close(handle);
}

void RecordFile::keep_whole_records(Run& run) {
  const FsStatus status = writer_->keep_whole_records();
  if (status.ok()) return;
  tell_operator(name() + " is " + run.file_system().host_path_of(path_) +
                ": it cannot be cut back to its last whole record: " + status.text());
}

void RecordFile::release() {
  if (area_ != record_.data()) keep_area();
  handle_ = -1;
  state_ = State::kNotOpen;
  writer_.reset();
  reader_.reset();
  for (RecordFile* other : same_device_) std::erase(other->same_device_, this);
  same_device_.clear();
}

void RecordFile::write_slowly(Run& run) {
  if (!writer_ || !is_open()) return;
  // Records of other files that went to the same device before this one
  // arrive there first.
  for (RecordFile* other : same_device_) {
    if (!other->writer_->empty()) other->flush(run);
  }
  RunPrompt prompt(run, *this);
  HaltOnWriteFailure failure(run, *this);
  size_t length = static_cast<size_t>(declaration_.record_length);
  if (declaration_.form == RecordForm::kText) {
    while (length > 0 && (record_[length - 1] == ' ' || record_[length - 1] == '\0')) --length;
    writer_->append(record_.data(), length, true, {&prompt, &failure});
  } else {
    writer_->append(record_.data(), length, false, {&prompt, &failure});
  }
}

bool RecordFile::read_sequential(Run& run) {
  if (state_ != State::kOpen || !reader_) return false;
  return declaration_.form == RecordForm::kText ? read_text(run) : read_fixed(run);
}

bool RecordFile::read_fixed(Run& run) {
  // A record that lies whole in the buffer needs no read, so nothing can
  // fail: no prompt is made ready.
  if (reader_->next_buffered(declaration_.record_length, &current_)) return true;
  RunPrompt prompt(run, *this);
  RecordReader::Result result =
      reader_->next_fixed_in_place(record_.data(), declaration_.record_length, &current_, &prompt);
  switch (result.outcome) {
    case RecordReader::Outcome::kRecord: return true;
    case RecordReader::Outcome::kShort:
      // The partial record is never processed; the next read, after SKIP
      // as after CONTINUE, finds the end.
      state_ = State::kEnded;
      run.halt(kShortRecord, this, detail_of(run, *this, result));
      return false;
    case RecordReader::Outcome::kReadError:
    case RecordReader::Outcome::kSeekError: return end_at_read_error(run, result.error, result.host_error);
    default: state_ = State::kEnded; return false;
  }
}

bool RecordFile::read_text(Run& run) {
  RunPrompt prompt(run, *this);
  current_ = record_.data();
  for (;;) {
    RecordReader::Result result = reader_->next_line(record_.data(), declaration_.record_length, &prompt);
    switch (result.outcome) {
      case RecordReader::Outcome::kRecord: return true;
      case RecordReader::Outcome::kTooLong:
        // The line is behind us: SKIP goes on with the next one.
        run.halt(kLineTooLong, this, detail_of(run, *this, result));
        continue;
      case RecordReader::Outcome::kReadError:
      case RecordReader::Outcome::kSeekError: return end_at_read_error(run, result.error, result.host_error);
      default: state_ = State::kEnded; return false;
    }
  }
}

bool RecordFile::end_at_read_error(Run& run, int error, int host_error) {
  state_ = State::kEnded;
  FsStatus failure = FsStatus::failure(error, host_error);
  run.halt(file_halt_code(kReadError, error), this, detail_of(run, *this, failure));
  return false;
}

void RecordFile::accept_record(Run& run) {
  identify(run);
  take_in(run);
}

void RecordFile::read_next(Run& run, int end_indicator) {
  if (read_sequential(run)) {
    accept_record(run);
    return;
  }
  if (end_indicator) {
    run.set(end_indicator);
  } else {
    run.halt(kEndOfFile, this, detail_of(run, *this));
  }
}

void RecordFile::read_by_number(Run& run, FieldRef number, int not_found_indicator) {
  bool found = false;
  long long value = whole_value(number);
  if (value <= 0) {
    HaltDetail detail = detail_of(run, *this);
    detail.count = value;
    run.halt(kRecordNumberNotPositive, this, detail);
  } else if (state_ == State::kOpen && reader_) {
    RunPrompt prompt(run, *this);
    int length = declaration_.record_length;
    current_ = record_.data();
    RecordReader::Result result =
        reader_->read_at(static_cast<int64_t>(value - 1) * length, record_.data(), length, &prompt);
    switch (result.outcome) {
      case RecordReader::Outcome::kRecord: found = true; break;
      case RecordReader::Outcome::kShort:
        state_ = State::kEnded;
        run.halt(kShortRecord, this, detail_of(run, *this, result));
        break;
      case RecordReader::Outcome::kSeekError:
        run.halt(file_halt_code(kOpenError, result.error), this, detail_of(run, *this, result));
        break;
      case RecordReader::Outcome::kReadError:
        run.halt(file_halt_code(kReadError, result.error), this, detail_of(run, *this, result));
        break;
      default: break;
    }
  }
  if (found) {
    accept_record(run);
  } else if (not_found_indicator) {
    run.set(not_found_indicator);
  } else {
    HaltDetail detail = detail_of(run, *this);
    detail.count = value;
    run.halt(kRecordNotFound, this, detail);
  }
}

}  // namespace fw
