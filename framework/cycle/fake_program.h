// Test doubles for the cycle: a program and files that write every call the
// driver makes into one journal, with hooks to halt or set indicators at a
// chosen call.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/console/scripted_console.h"
#include "framework/cycle/driver.h"
#include "framework/cycle/file.h"
#include "framework/cycle/program.h"
#include "framework/cycle/run.h"

namespace fw::cycle_test {

using Journal = std::vector<std::string>;
// Called with the run and the number of the call (from 1).
using Hook = std::function<void(Run&, int)>;

class FakeFile : public File {
 public:
  // An input file whose records all have one type, identified by
  // `indicator`, or an output file when `records` is empty and not primary.
  FakeFile(std::string_view name, Journal& journal, bool primary = false, std::vector<std::string> records = {},
           int indicator = 0)
      : File(name), journal_(journal), primary_(primary), records_(std::move(records)) {
    if (primary_ || !records_.empty()) {
      record_types.push_back(RecordType{{}, indicator, [this](Run&, const char* record) {
                                          journal_.push_back("take in " + this->name() + " " + record);
                                        }});
    }
  }

  void open(Run& run) override { call("open", run); }
  void close(Run& run) override { call("close", run); }
  void flush(Run& run) override { call("flush", run); }
  bool primary() const override { return primary_; }
  bool read_next_primary(Run& run) override {
    if (next_ >= records_.size()) {
      call("read end", run);
      return false;
    }
    current_ = records_[next_++];
    call("read " + current_, run);
    return true;
  }
  const char* record() const override { return current_.c_str(); }

  // Hooks by call name: "open", "close", "flush", "read <record>", "read end".
  std::map<std::string, Hook> hooks;
  bool log_flushes = true;

 private:
  void call(const std::string& what, Run& run) {
    if (what != "flush" || log_flushes) journal_.push_back(what + " " + name());
    const int n = ++counts_[what];
    if (auto hook = hooks.find(what); hook != hooks.end()) hook->second(run, n);
  }

  Journal& journal_;
  bool primary_;
  std::vector<std::string> records_;
  size_t next_ = 0;
  std::string current_;
  std::map<std::string, int> counts_;
};

class FakeProgram : public Program {
 public:
  explicit FakeProgram(Journal& journal) : journal_(journal) {}

  std::vector<File*> files() override { return table; }
  void first_page_output(Run& run) override { call("first page output", run); }
  void heading_output(Run& run) override { call("heading output", run); }
  void detail_output(Run& run) override { call("detail output", run); }
  void total_calculations(Run& run) override { call("total calcs", run); }
  void last_record_calculations(Run& run) override { call("last-record calcs", run); }
  void total_output(Run& run) override { call("total output", run); }
  void last_record_output(Run& run) override { call("last-record output", run); }
  void detail_calculations(Run& run) override { call("detail calcs", run); }

  std::vector<File*> table;
  // Hooks by routine name as journaled ("detail calcs", "total calcs" ...).
  std::map<std::string, Hook> hooks;

 private:
  void call(const std::string& what, Run& run) {
    journal_.push_back(what);
    const int n = ++counts_[what];
    if (auto hook = hooks.find(what); hook != hooks.end()) hook->second(run, n);
  }

  Journal& journal_;
  std::map<std::string, int> counts_;
};

// A program, its console and its platform, ready to drive.
struct Harness {
  Harness() {
    platform.console = &console;
    platform.date_mmddyy = 122026;
  }
  int drive() { return fw::drive(program, platform); }
  // The console's keys, given as characters.
  void keys(std::string_view characters) {
    for (char c : characters) console.push(Key::Char(c));
  }
  // The halt display rows shown, "24|..." and "25|..." entries only.
  std::vector<std::string> prompts() const {
    std::vector<std::string> rows;
    for (const std::string& entry : console.log())
      if (entry.starts_with("24|") || entry.starts_with("25|")) rows.push_back(entry);
    return rows;
  }

  Journal journal;
  ScriptedConsole console;
  Platform platform;
  FakeProgram program{journal};
};

}  // namespace fw::cycle_test
