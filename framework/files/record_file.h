// Record files: fixed-length and text records bound to DOS paths, read and
// written through the file services with buffering, every failure shown as
// the file halt that names the file.
//
// (Interface agreed between the framework and the programs; the
// implementation may add members but keeps these calls.)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/cycle/file.h"
#include "framework/fields/field.h"

namespace fw {

enum class FileUse {
  kInput,          // opened at start-up, must exist
  kPrimaryInput,   // input read record by record by the cycle
  kOutput,         // created (or emptied) at start-up
  kExtend,         // output opened for extension: existing content stays
};

enum class RecordForm {
  kFixed,  // records back to back, no delimiter
  kText,   // written as trimmed records ending in CR; read as lines ending in CR LF
};

struct FileDeclaration {
  std::string_view name;  // up to 8 characters
  FileUse use;
  int record_length;      // 1..512
  RecordForm form = RecordForm::kFixed;
};

class RecordFile : public File {
 public:
  explicit RecordFile(const FileDeclaration& declaration);
  ~RecordFile() override;

  // The record buffer (record length plus 2 bytes): input records arrive
  // here; output records are built here (fill, place) and then written.
  char* record_area();
  int record_length() const;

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
  void write(Run& run);

  // File overrides: open, close, flush, primary reading.
  // ...
};

}  // namespace fw
