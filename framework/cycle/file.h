// A declared file of a program, as the driver sees it: record files
// (framework/files) and display files (framework/screen) derive from it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/cycle/indicators.h"
#include "framework/fields/field.h"

namespace fw {

class Run;

// One record type of an input file: the identification tests, the
// record-identifying indicator, and the field extraction.
struct RecordType {
  std::vector<IdTest> tests;  // all must hold; empty holds
  int indicator = 0;          // set on when a record of this type is read
  std::function<void(Run&, const char* record)> take_in;
};

class File {
 public:
  explicit File(std::string_view name);
  virtual ~File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The eight-character name, blank-padded, as declared and as halts show it.
  std::string_view name8() const { return {name_.data(), 8}; }
  // The name without trailing blanks: the key of command-line assignments.
  std::string name() const;

  // Start-up and end of the run, in declaration order. Both halt on failure.
  // Only a file whose open returned is closed, once, whatever the run's end.
  virtual void open(Run& run) = 0;
  virtual void close(Run& run) = 0;
  // Writes buffered records out: before a halt or prompt is shown, before a
  // key is awaited, and before an interrupted run ends. Called for every
  // file of the table, also one not (or no longer) open, and possibly from
  // within a halt that this file's own write raised: a failed write should
  // drop what it could not write before it halts.
  virtual void flush(Run&) {}
  // The run ends without its closing steps (a cancelled critical device
  // error, a terminating signal, a fault of the program itself), and
  // nothing may wait for the operator any more: buffered records go out as
  // far as the device takes them, the file is left holding whole records
  // only and is released. Never throws. By default: flush and close, with
  // whatever they raise swallowed.
  virtual void abandon(Run& run);

  // The primary input file: the cycle reads it record by record.
  virtual bool primary() const { return false; }
  // Reads the next record of a primary file; false at its end.
  virtual bool read_next_primary(Run&) { return false; }
  // The current record (record length plus 2 bytes).
  virtual const char* record() const { return nullptr; }

  // Record identification, after every successful read: selects the
  // record type and sets its indicator, or halts 50 for this file.
  void identify(Run& run) {
    // One record type that takes every record and sets no indicator (the
    // primary file of a batch program): nothing to look at, for each record.
    if (record_types.size() == 1 && record_types.front().tests.empty() &&
        record_types.front().indicator == ind::kDummy) {
      selected_ = &record_types.front();
      return;
    }
    identify_by_tests(run);
  }
  // Field extraction of the selected record type.
  void take_in(Run& run) {
    if (selected_ != nullptr && selected_->take_in) selected_->take_in(run, record());
  }
  // Every record-identifying indicator of this file (cleared each cycle).
  std::vector<int> record_indicators() const;

  std::vector<RecordType> record_types;

 private:
  void identify_by_tests(Run& run);

  std::array<char, 8> name_;
  const RecordType* selected_ = nullptr;
};

}  // namespace fw
