// Record files: fixed-length and text records bound to DOS paths, read and
// written through the file services with large buffers, every failure shown
// as the file halt that names the file.
//
// Buffered output reaches the file before any halt or prompt is shown
// (flush, called by Run::flush_files), at close (followed by an fsync, so a
// medium failing then is still this file's write error) and when the run
// ends otherwise (abandon: a signal, a cancelled device error). A write that
// fails while the buffer is written out halts for this file at that moment.
// However the run ends, an output file holds its content from before the
// run and whole records after it. Output files that lead to one device or
// host file (CON twice) receive their records in the order the program
// writes them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/cycle/file.h"
#include "framework/cycle/halt.h"
#include "framework/fields/field.h"
#include "framework/fields/output_record.h"
#include "framework/files/record_reader.h"
#include "framework/files/record_writer.h"

namespace fw {

class CriticalErrorPrompt;
class FileSystem;
struct FsStatus;
class RecordReader;

enum class FileUse {
  kInput,         // opened at start-up, must exist
  kPrimaryInput,  // input read record by record by the cycle
  kOutput,        // created (or emptied) at start-up
  kExtend,        // output opened for extension: existing content stays
};

// Whether a file opened for extension has its records start on its last
// byte rather than after it: a final 1A byte (the DOS end-of-file mark) is
// overwritten by the first record; any other last byte stays. A file of
// whole records longer than one byte has no mark after them: its last byte
// is data (a section of a binary file may well end in 1A), and overwriting
// it would lose a byte of the file being rebuilt. Nothing is lost when no
// record follows: the mark is only written over.
constexpr bool end_mark_gives_way(int64_t size, char last_byte, int record_length) {
  const bool whole_records = record_length > 1 && size % record_length == 0;
  return size > 0 && last_byte == kDosEndOfFile && !whole_records;
}

enum class RecordForm {
  kFixed,  // records back to back, no delimiter
  kText,   // written as trimmed records ending in CR; read as lines ending in CR LF
};

constexpr int kMaxRecordLength = 512;

struct FileDeclaration {
  std::string_view name;  // up to 8 characters
  FileUse use;
  int record_length;  // 1..kMaxRecordLength (a file of another length is refused: std::length_error)
  RecordForm form = RecordForm::kFixed;
};

class RecordFile : public File {
 public:
  explicit RecordFile(const FileDeclaration& declaration);
  ~RecordFile() override;

  // The record buffer (record length plus 2 bytes): output records are
  // built here (fill, place) and then written; input records arrive here,
  // but for fixed-length records read in sequence, which record() shows
  // where they lie in the read buffer. A record begun with blank_record
  // comes back here, its bytes and all, once the area is asked for again.
  char* record_area() {
    if (area_ != record_.data()) keep_area();
    return area_;
  }
  int record_length() const;
  // The record area filled with blanks, for a record built anew. Where the
  // file's next record goes into its output buffer without a write, the
  // area is that place of the buffer, so that the record is built where it
  // is written from (write then copies nothing); otherwise it is the
  // record buffer. Either way it holds its bytes until the next write, and
  // after the write the record written, as record_area() shows it.
  char* blank_record() {
    std::memset(begin_record(), ' ', static_cast<size_t>(declaration_.record_length));
    return area_;
  }
  // Builds the record that `record` describes in the record area, as
  // blank_record and the places would, and writes it. A description whose
  // fields cover the whole record needs no blank fill.
  void write(Run& run, const OutputRecord& record) {
    char* area = record.needs_blank_fill() || record.record_length() < declaration_.record_length ? blank_record()
                                                                                                  : begin_record();
    record.place_fields(area);
    write(run);
  }

  // Read by relative record number: the number is the whole-number value of
  // `number`. Not found sets `not_found_indicator` on (or halts 30 when it is
  // 0). A record read is identified and taken in (its record types).
  void read_by_number(Run& run, FieldRef number, int not_found_indicator);
  // Read next in the calculations: end of file sets `end_indicator` on (or
  // halts 18 when it is 0). A record read is identified and taken in.
  void read_next(Run& run, int end_indicator);
  // Writes the record area as one record (fixed: record-length bytes; text:
  // trimmed and ended by CR). A failure halts 34/44; after CONTINUE the
  // record is lost and the run goes on.
  void write(Run& run) {
    const auto length = static_cast<size_t>(declaration_.record_length);
    // A record built in the output buffer (blank_record) is taken where it
    // lies; it stays the record area until another is begun.
    if (area_in_buffer_ && writer_ && writer_->commit_slot(area_, length)) {
      area_in_buffer_ = false;
      return;
    }
    if (area_ != record_.data()) keep_area();
    // Nearly every other record of a large run, inline: no other file to go
    // first, room in the buffer. Nothing can fail, so no prompt or halt is
    // made ready.
    if (declaration_.form == RecordForm::kFixed && writer_ && is_open() && same_device_.empty() &&
        writer_->append_buffered(record_.data(), length))
      return;
    write_slowly(run);
  }

  // File overrides.
  void open(Run& run) override;
  void close(Run& run) override;
  void flush(Run& run) override;
  void abandon(Run& run) override;
  bool primary() const override { return declaration_.use == FileUse::kPrimaryInput; }
  bool read_next_primary(Run& run) override {
    // Nearly every record of a large file lies whole in the read buffer.
    if (state_ == State::kOpen && declaration_.form == RecordForm::kFixed && reader_ &&
        reader_->next_buffered(declaration_.record_length, &current_))
      return true;
    return read_sequential(run);
  }
  const char* record() const override { return current_; }

  FileUse use() const { return declaration_.use; }
  bool is_open() const { return handle_ >= 0; }
  // The DOS path the file was opened on (after the default extension).
  const std::string& path() const { return path_; }

 private:
  enum class State { kNotOpen, kOpen, kEnded };

  // The record area for a record built anew, its bytes as they happen to
  // be: blank_record fills it, write(run, record) covers it.
  char* begin_record() {
    char* slot = declaration_.form == RecordForm::kFixed && writer_ && is_open() && same_device_.empty()
                     ? writer_->open_slot(static_cast<size_t>(declaration_.record_length))
                     : nullptr;
    area_ = slot != nullptr ? slot : record_.data();
    area_in_buffer_ = slot != nullptr;
    return area_;
  }

  bool is_output() const;
  void open_input(Run& run);
  void open_output(Run& run);
  void open_for_extension(Run& run);
  // The three steps of an open for extension.
  FsStatus open_or_create(FileSystem& fs, CriticalErrorPrompt* prompt);
  FsStatus find_end(FileSystem& fs, CriticalErrorPrompt* prompt, int64_t* end);
  FsStatus back_over_end_mark(FileSystem& fs, CriticalErrorPrompt* prompt, int64_t* position);
  // The open's halt; a refusal of the file services gives its reason.
  void halt_open_failure(Run& run, HaltCode base, FsStatus status, const std::string& refusal);
  void start_writing(Run& run, int64_t position);
  // Every other write: other files first, a full buffer, a text record.
  void write_slowly(Run& run);
  // At the end of the run: no piece of a record after the last whole one.
  void keep_whole_records(Run& run);
  // Reads the next record into the record area; false at the end (after
  // the short-record, line-too-long or read-error halt where one applies).
  bool read_sequential(Run& run);
  bool read_fixed(Run& run);
  bool read_text(Run& run);
  // A read or seek that failed ends the file; its halt names the error.
  bool end_at_read_error(Run& run, int error, int host_error);
  void accept_record(Run& run);
  // Forgets the handle (the caller closes it) and everything that used it.
  void release();
  // Brings a record area that lies in the output buffer back into the
  // record buffer, bytes and all: before it is changed once written, before
  // it is written the slower way, before the buffer goes.
  void keep_area();

  FileDeclaration declaration_;
  std::string name_text_;
  // Record length plus 2 bytes, inside the file object rather than on the
  // heap: a program's fields and its files' record areas then lie at known
  // places of one object, and the compiler can see that an output record's
  // blank fill is overwritten by places that cover it all (and leave it out).
  std::array<char, kMaxRecordLength + 2> record_;
  // The current input record: in record_, or where it lies in the read
  // buffer (no copy for each record of a large file).
  const char* current_;
  // The record area of an output file: record_, or where blank_record put
  // it in the output buffer. There it is either being built (not written
  // yet, area_in_buffer_) or the record last written, left where it went.
  char* area_;
  bool area_in_buffer_ = false;
  std::string path_;
  int handle_ = -1;
  State state_ = State::kNotOpen;
  std::unique_ptr<RecordReader> reader_;
  std::unique_ptr<RecordWriter> writer_;
  // Other output files of the run on the same device or host file: their
  // buffered records go out before a record of this one is taken.
  std::vector<RecordFile*> same_device_;
};

}  // namespace fw
