// The run context: the driver's run state and the operations that program
// code calls. Every failure that needs the operator becomes a halt here; a
// halt returns only when the operator chooses "0 - CONTINUE", otherwise it
// unwinds (framework/unwind.h) to the driver.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/cycle/halt.h"
#include "framework/cycle/indicators.h"
#include "framework/fields/field.h"

namespace fw {

class Console;
class File;
class FileSystem;  // framework/files/file_system.h
class Program;

// A command-line assignment NAME=VALUE, in the order given.
struct Assignment {
  std::string name;
  std::string value;
};
using Assignments = std::vector<Assignment>;

// The services of the process that a run uses, all behind interfaces.
struct Platform {
  Console* console = nullptr;
  FileSystem* file_system = nullptr;  // may be null in tests without record files
  Assignments assignments;
  // The host's PATH, searched for format files after the current directory.
  std::string search_path;
  // The folder of the format files shipped with the programs, searched
  // last, so that a copy in the current directory or on PATH wins.
  std::string format_directory;
  // The date field's value at start-up as MMDDYY; negative: the system date.
  int date_mmddyy = -1;
};

class Run {
 public:
  Run(Program& program, Platform& platform);

  Program& program() { return program_; }
  Platform& platform() { return platform_; }
  Console& console() { return *platform_.console; }
  FileSystem& file_system() { return *platform_.file_system; }
  // The file table in declaration order, taken from the program once.
  const std::vector<File*>& files() const { return files_; }

  // ---- Indicators.
  Indicators& indicators() { return indicators_; }
  bool on(int indicator) const { return indicators_.on(indicator); }
  void set(int indicator, bool value = true) { indicators_.set(indicator, value); }
  void set_off(int indicator) { indicators_.set(indicator, false); }
  void set_range(int first, int last, bool value) { indicators_.set_range(first, last, value); }
  bool test(const Conditions& conditions) const { return conditions.test(indicators_); }

  // ---- Run state, for the halt display.
  void statement(char step_letter, int number) {
    step_ = step_letter;
    statement_ = number;
  }
  char step() const { return step_; }
  int statement_number() const { return statement_; }
  bool first_cycle() const { return first_cycle_; }
  void set_first_cycle(bool value) { first_cycle_ = value; }

  // ---- The halt. Flushes every file's buffered records, shows the reason
  // line and rows 24 and 25, waits for an allowed choice (any other key rings
  // the bell) and acts on it: returns for CONTINUE, throws SkipCycle or
  // AbortRun otherwise. The end of standard input answers "3 - ABORT".
  // `detail` is what the raiser knows for the reason line: the file's host
  // path, the system's error text, the figures.
  void halt(HaltCode code, const File* file = nullptr, const HaltDetail& detail = {});

  // The attention request, if any: halt 99. Called at each cycle start and
  // before each screen read.
  void check_attention();

  // Writes every open file's buffered records out (before prompts and waits).
  // A halt raised by a flush does not flush again.
  void flush_files();

  // Once the run is being ended without its closing steps (a signal, a
  // cancelled device error, a fault of the program), a halt shows its rows
  // but waits for no key: it answers "3 - ABORT" at once.
  void set_interrupted() { interrupted_ = true; }
  bool interrupted() const { return interrupted_; }

  // ---- Field operations that may halt; their pure forms are in
  // framework/fields/field.h.
  int take_in_character(const char* record, int position, int length, FieldRef field) {
    return fw::take_in_character(record, position, length, field);
  }
  // Halt 29 on invalid data; after CONTINUE the field keeps its value.
  void take_in_numeric(const char* record, int position, int length, FieldRef field);
  // Halt 17 when the record part is longer than the array.
  void take_in_array(const char* record, int position, int length, const ArrayRef& array);
  // Halt 14 out of range; after CONTINUE element 1 is current.
  FieldRef select_element(const ArrayRef& array, FieldRef index);
  // Halt 13 (divide by zero) or 12 (quotient too large); after CONTINUE the
  // result is zero.
  Sign divide(FieldRef a, FieldRef b, FieldRef result, bool half_adjust = false);
  // Look up equal; sets the equal indicator (0: none) when found.
  bool look_up(FieldRef argument, const ArrayRef& array, int equal_indicator);

 private:
  Program& program_;
  Platform& platform_;
  Indicators indicators_;
  char step_ = ' ';
  int statement_ = 0;
  bool first_cycle_ = true;
  bool flushing_ = false;
  bool interrupted_ = false;
  std::vector<File*> files_;

  Choice await_choice(const HaltInfo& info);
};

}  // namespace fw
