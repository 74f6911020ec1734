#include "framework/files/record_file.h"

#include <cstring>

#include "framework/cycle/run.h"
#include "framework/files/device_error.h"
#include "framework/files/dos_path.h"
#include "framework/files/file_system.h"
#include "framework/files/record_reader.h"
#include "framework/files/record_writer.h"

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
    return ConsoleCriticalErrorPrompt(run.platform().console, [&run] { run.flush_files(); }, file_.name(),
                                      detail_of(run, file_).host_path)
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

// The name and extension of a path alone: where the second try of an input
// open looks (the current directory, as no library directory is configured).
std::string name_and_extension(const std::string& path) {
  size_t start = path.find_last_of(":\\");
  return start == std::string::npos ? path : path.substr(start + 1);
}

}  // namespace

RecordFile::RecordFile(const FileDeclaration& declaration)
    : File(declaration.name),
      declaration_(declaration),
      name_text_(declaration.name),
      record_(static_cast<size_t>(declaration.record_length) + 2, ' '),
      current_(record_.data()) {
  declaration_.name = name_text_;
}

RecordFile::~RecordFile() = default;

char* RecordFile::record_area() { return record_.data(); }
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
  if (!status.ok()) {
    std::string alone = name_and_extension(path_);
    if (alone != path_) status = try_open(alone);
  }
  if (!status.ok()) {
    handle_ = -1;
    run.halt(file_halt_code(kOpenError, status.error), this, detail_of(run, *this, status));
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
    handle_ = -1;
    run.halt(file_halt_code(kCreateError, status.error), this, detail_of(run, *this, status));
    return;
  }
  state_ = State::kOpen;
  int fixed = declaration_.form == RecordForm::kFixed ? declaration_.record_length : 0;
  writer_ = std::make_unique<RecordWriter>(&fs, handle_, 0, fixed);
}

// The existing content stays. The path is taken as assigned: looking for a
// file of the same name elsewhere (as an input open does) could append to
// a different file than the one meant. A file that cannot be opened is
// created, without emptying anything that exists.
void RecordFile::open_for_extension(Run& run) {
  FileSystem& fs = run.file_system();
  RunPrompt prompt(run, *this);
  FsStatus status = with_device_retry(&prompt, [&] { return fs.open_update(path_, &handle_); });
  if (!status.ok())
    status = with_device_retry(&prompt, [&] { return fs.create(path_, CreateMode::kKeep, &handle_); });
  if (!status.ok()) {
    handle_ = -1;
    run.halt(file_halt_code(kCreateError, status.error), this, detail_of(run, *this, status));
    return;
  }
  state_ = State::kOpen;
  int64_t position = 0;
  if (device_of(path_) == DosDevice::kNone) {
    // A final 1A byte (the DOS end-of-file mark) is overwritten by the first
    // record; any other last byte stays. A file of whole records longer than
    // one byte has no mark after them: its last byte is data (a section of a
    // binary file may well end in 1A), and overwriting it would lose a byte
    // of the file being rebuilt.
    int64_t size = 0;
    status = with_device_retry(&prompt, [&] { return fs.seek(handle_, 0, Whence::kEnd, &size); });
    position = size;
    if (status.ok() && size > 0) {
      char last = 0;
      size_t got = 0;
      status = with_device_retry(&prompt, [&] { return fs.seek(handle_, size - 1, Whence::kStart, &position); });
      if (status.ok()) status = with_device_retry(&prompt, [&] { return fs.read(handle_, &last, 1, &got); });
      if (status.ok() && got != 1) status = FsStatus::failure(dos::kGeneralFailure);
      position = size;
      const int length = declaration_.record_length;
      const bool whole_records = length > 1 && size % length == 0;
      if (status.ok() && last == kDosEndOfFile && !whole_records)
        status = with_device_retry(&prompt, [&] { return fs.seek(handle_, size - 1, Whence::kStart, &position); });
    }
    if (!status.ok()) {
      run.halt(file_halt_code(kReadError, status.error), this, detail_of(run, *this, status));
      return;
    }
  }
  int fixed = declaration_.form == RecordForm::kFixed ? declaration_.record_length : 0;
  writer_ = std::make_unique<RecordWriter>(&fs, handle_, position, fixed);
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
    try {
      writer_->flush_and_sync({&prompt, &failure});
    } catch (...) {
      // The run ends at this halt. The records after the failing one were
      // written by the program before it, so they still go out (a failure
      // among them is not shown again), and the file is closed.
      writer_->flush({nullptr, nullptr});
      release(fs);
      throw;
    }
  }
  int handle = handle_;
  handle_ = -1;
  state_ = State::kNotOpen;
  writer_.reset();
  reader_.reset();
  FsStatus status = fs.close(handle);
  if (!status.ok() && is_output()) {
    // Where the medium reports a failure only at close, the records may not
    // all be on it: that is this file's write error.
    run.halt(file_halt_code(kWriteError, status.error), this, detail_of(run, *this, status));
  }
}

void RecordFile::release(FileSystem& fs) {
  fs.close(handle_);
  handle_ = -1;
  state_ = State::kNotOpen;
  writer_.reset();
  reader_.reset();
}

void RecordFile::write(Run& run) {
  if (!writer_ || !is_open()) return;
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

bool RecordFile::read_next_primary(Run& run) { return read_sequential(run); }

bool RecordFile::read_sequential(Run& run) {
  if (state_ != State::kOpen || !reader_) return false;
  return declaration_.form == RecordForm::kText ? read_text(run) : read_fixed(run);
}

bool RecordFile::read_fixed(Run& run) {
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
    case RecordReader::Outcome::kSeekError:
      return end_at_read_error(run, result.error, result.host_error);
    default:
      state_ = State::kEnded;
      return false;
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
      case RecordReader::Outcome::kSeekError:
        return end_at_read_error(run, result.error, result.host_error);
      default:
        state_ = State::kEnded;
        return false;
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
