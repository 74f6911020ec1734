// A fault sweep of the built batch programs at their system calls. Each of
// section-split, section-join and listing-scan runs on small real files with
// the fault injector preloaded (tests/support/fault_inject.h): the Nth write,
// read, open, fsync or close on its files fails with EIO, with ENOSPC, with
// EINTR, or stops part-way and the next call fails, for a spread of N over
// the calls that a clean run makes. Every halt and critical error prompt that
// a run shows is answered with each of its choices in turn, and with the end
// of standard input, in runs of their own.
//
// After every run: the exit status follows from the answers; the first stop
// is the one that the failed call calls for, on the file it struck; every
// output holds what it held before the run (when it is extended) and then
// whole records only, each the right one, in order, with no record missing
// unless a failed write that an answer accepted lost it; the inputs are
// unchanged; and a run whose write or sync failed never ends with status 0
// unless an answer went on past the failure.
//
// FAULT_SWEEP_POINTS (default 5, 3 in a sanitizer build, where every run
// costs ten times as much) is how many values of N each kind of call gets,
// spread from the first call to the last, besides the first call of each
// turn of a file (the first write to FILSEC2 while FILSEC1 still holds
// records in its buffer, say); "all" takes every N.
// FAULT_SWEEP_ONLY="fixture:call:N:error[:keep][:persist][:notruncate]"
// runs that one tree of answers and shows what each run wrote on standard
// error and left in its outputs.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/batch_files.h"
#include "tests/support/fault_inject.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/scratch.h"

namespace {

using e2e::build_dir;
using e2e::case_name;
using e2e::fault_library;
using e2e::Scratch;
using e2e::SweepCase;
using e2e::write_summary;

constexpr size_t kRecord = 512;
constexpr size_t kPartWay = 700;  // one record and part of the next
constexpr int kRunSeconds = 20;
constexpr size_t kMostAnswers = 4;
#ifndef FAULT_SWEEP_DEFAULT_POINTS
#define FAULT_SWEEP_DEFAULT_POINTS 5
#endif

// ---- The files of a run.

struct Output {
  std::string host;    // file name in the run's directory
  std::string before;  // what it holds before the run
  bool extended;       // opened for extension (its content stays)
  size_t record_length;

  // A final DOS end-of-file mark after something other than whole records
  // is replaced by the first record appended.
  bool replaces_mark() const {
    return extended && !before.empty() && before.back() == '\x1A' &&
           !(record_length > 1 && before.size() % record_length == 0);
  }
  // The bytes from before the run that stay once records are appended.
  size_t staying() const { return before.size() - (replaces_mark() ? 1 : 0); }
};

struct Fixture {
  std::string name;  // the sweep's name for it
  std::string program;
  std::vector<std::string> args;
  std::map<std::string, std::string> inputs;  // host name -> bytes
  std::vector<Output> outputs;                // in the order the program opens them
  std::map<std::string, std::string> names;   // host name -> the program's name for it
  // What a run without faults leaves in the outputs, in order.
  std::vector<std::string> model;

  bool is_output(const std::string& host) const {
    return std::any_of(outputs.begin(), outputs.end(), [&](const Output& o) { return o.host == host; });
  }
};

std::string records_of(const std::string& bytes, size_t first, size_t last) {  // 1-based, inclusive
  return bytes.substr((first - 1) * kRecord, (last - first + 1) * kRecord);
}

// An extension file whose last byte is not the DOS end-of-file mark, and
// which is not a whole number of records: its bytes all stay.
std::string extended_before(size_t size, unsigned seed) {
  std::string bytes = e2e::pattern(size, seed);
  if (bytes.back() == '\x1A') bytes.back() = 'x';
  return bytes;
}

// `mark`: INFILE2 ends in the DOS end-of-file mark.
Fixture join_fixture(bool mark) {
  Fixture f;
  f.name = mark ? "section-join-onto-mark" : "section-join";
  f.program = "section-join";
  f.args = {"INFILE1=SEC", "INFILE2=OUT"};
  const std::string input = e2e::pattern(300 * kRecord, 31);
  f.inputs = {{"SEC.DAT", input}, {"DVPARM.DAT", e2e::combine_parameters(3 * kRecord, 290 * kRecord)}};
  std::string before = extended_before(1000, 32);
  if (mark) before.back() = '\x1A';
  f.outputs = {{"OUT.DAT", before, true, kRecord}};
  f.names = {{"SEC.DAT", "INFILE1"}, {"DVPARM.DAT", "DVPARM"}, {"OUT.DAT", "INFILE2"}};
  f.model = {before.substr(0, f.outputs[0].staying()) + records_of(input, 3, 290)};
  return f;
}

Fixture split_fixture() {
  Fixture f;
  f.name = f.program = "section-split";
  f.args = {"INFILE1=BIG"};
  const size_t kSection = 2162;
  const std::string input = e2e::pattern((kSection + 300) * kRecord, 33);
  f.inputs = {{"BIG.DAT", input}, {"DVPARM.DAT", e2e::divide_parameters("BIG.DAT", "C:\\DATA", '1')}};
  f.names = {{"BIG.DAT", "INFILE1"}, {"DVPARM.DAT", "DVPARM"}};
  for (int n = 1; n <= 6; ++n) {
    const std::string name = "FILSEC" + std::to_string(n);
    f.outputs.push_back({name + ".DAT", "old " + name, false, kRecord});
    f.names[name + ".DAT"] = name;
  }
  f.model = {records_of(input, 1, kSection), records_of(input, kSection + 1, kSection + 300), "", "", "", ""};
  return f;
}

Fixture scan_fixture(bool mark) {
  Fixture f;
  f.name = mark ? "listing-scan-onto-mark" : "listing-scan";
  f.program = "listing-scan";
  f.args = {"INFILE2=OUT"};
  f.inputs = {{"DIRIN.DAT", e2e::listing(25307, "more lines\r\nof the listing\r\n")},
              {"DVPARM.DAT", e2e::combine_parameters(0, 999999999)}};
  std::string before = extended_before(100, 34);
  if (mark) before.back() = '\x1A';
  f.outputs = {{"OUT.DAT", before, true, 1}};
  f.names = {{"DIRIN.DAT", "DIRIN"}, {"DVPARM.DAT", "DVPARM"}, {"OUT.DAT", "INFILE2"}};
  f.model = {before.substr(0, f.outputs[0].staying()) + std::string(3077, '\xFF')};
  return f;
}

Fixture fixture_of(const std::string& name) {
  if (name == "section-split") return split_fixture();
  if (name.rfind("section-join", 0) == 0) return join_fixture(name != "section-join");
  return scan_fixture(name != "listing-scan");
}

// ---- What a run showed: the halts and critical error prompts on standard
// error, in order.

struct Stop {
  bool prompt = false;  // the critical error prompt; otherwise a halt
  int code = 0;
  std::string file;
  std::string choices;  // the digits the halt allows
  std::string reason;   // the line before the halt: what failed, and why
  std::string text() const {
    if (prompt) return "critical error prompt";
    return "halt " + std::to_string(code) + (file.empty() ? "" : " " + file) + " (" + choices + ")";
  }
};

std::vector<Stop> stops_in(const std::string& err) {
  std::vector<Stop> stops;
  std::istringstream lines(err);
  std::string line, before;
  for (; std::getline(lines, line); before = line) {
    if (line.find("Critical error, hit C(ancel), I(gnore), or any key to retry") != std::string::npos) {
      stops.push_back({true, 0, "", "", ""});
      continue;
    }
    size_t at = line.find("HALT EXIT #: ");
    if (at == std::string::npos) continue;
    Stop stop;
    stop.reason = before;
    stop.code = std::atoi(line.c_str() + at + 13);
    if (size_t name = line.find("FILE NAME: "); name != std::string::npos) {
      stop.file = line.substr(name + 11);
      while (!stop.file.empty() && stop.file.back() == ' ') stop.file.pop_back();
    }
    std::string choices;
    if (std::getline(lines, choices)) {
      for (const char* choice : {"0 - CONTINUE", "1 - SKIP", "2 - CONTROLLED ABORT", "3 - ABORT"})
        if (choices.find(choice) != std::string::npos) stop.choices += choice[0];
    }
    stops.push_back(stop);
  }
  return stops;
}

// The end of the answers answers every stop after them: a halt with abort,
// the prompt with cancel; a run that is ending may still meet a failure
// while it writes out its records, and stop again. The answers a stop takes,
// each in a run of its own: for the prompt cancel,
// ignore and a key that retries; for a halt each digit it allows.
std::string answers_for(const Stop& stop) { return stop.prompt ? "CIr" : stop.choices; }

bool aborts(const Stop& stop, char answer) {
  return stop.prompt ? (answer == 'C' || answer == 'c') : (answer == '2' || answer == '3');
}

// ---- One fault.

struct Fault {
  int call;
  std::string error;         // errno name
  long long keep = -1;       // part-way: bytes let through; -1 none
  bool persist = false;      // every call of the kind from the Nth on fails
  bool no_truncate = false;  // and a file cannot be cut back (ftruncate fails)
  std::string label() const {
    return error + (keep >= 0 ? " part-way" : "") + (persist ? " from there on" : "") +
           (no_truncate ? ", truncate failing" : "");
  }
  // The key of FAULT_SWEEP_ONLY.
  std::string key(const std::string& program, uint64_t at) const {
    return program + ":" + e2e::fault_call_name(call) + ":" + std::to_string(at) + ":" + error +
           (keep >= 0 ? ":" + std::to_string(keep) : "") + (persist ? ":persist" : "") +
           (no_truncate ? ":notruncate" : "");
  }
};

// Which faults each call gets. ENOSPC is what a full medium gives a write,
// and what a create, a sync or a close may give on some file systems; a
// read or a seek never sees it. A device that has gone fails every call
// from one on.
std::vector<Fault> faults_for(int call) {
  switch (call) {
    case e2e::kFaultWrite:
      return {{call, "EIO"},
              {call, "ENOSPC"},
              {call, "EINTR"},
              {call, "EIO", kPartWay},
              {call, "ENOSPC", kPartWay},
              {call, "EINTR", kPartWay},
              {call, "EIO", kPartWay, true},
              {call, "ENOSPC", -1, true},
              {call, "ENOSPC", kPartWay, false, true}};
    case e2e::kFaultRead:
      return {{call, "EIO"},
              {call, "EINTR"},
              {call, "EIO", kPartWay},
              {call, "EINTR", kPartWay},
              {call, "EIO", -1, true}};
    case e2e::kFaultFsync: return {{call, "EIO"}, {call, "ENOSPC"}, {call, "EINTR"}, {call, "EIO", -1, true}};
    case e2e::kFaultSeek: return {{call, "EIO"}, {call, "EINVAL"}};
    default: return {{call, "EIO"}, {call, "ENOSPC"}, {call, "EINTR"}};
  }
}

struct Outcome {
  e2e::Result result;
  e2e::FaultReport report{};
  std::vector<Stop> stops;
  std::map<std::string, std::string> files;  // host name -> bytes after the run
};

// Runs the program once on fresh copies of the fixture's files.
Outcome run_once(const Fixture& f, const Scratch& s, const std::optional<Fault>& fault, uint64_t at,
                 const std::string& answers) {
  for (const auto& [host, bytes] : f.inputs) s.write("run/" + host, bytes);
  for (const Output& output : f.outputs) s.write("run/" + output.host, output.before);
  const std::string report = s.path("report.bin");
  std::vector<std::string> env = e2e::injector_environment(s.path("run"), report);
  if (fault) {
    e2e::add_fault(fault->call, at, fault->error, fault->keep, &env);
    if (fault->persist) env.push_back("FAULT_PERSIST=1");
    if (fault->no_truncate) env.push_back("FAULT_TRUNCATE_ERROR=EIO");
  }
  Outcome outcome;
  outcome.result = e2e::run(build_dir() + "/bin/" + f.program, f.args, s.path("run"), answers, env, kRunSeconds);
  std::ifstream in(report, std::ios::binary);
  in.read(reinterpret_cast<char*>(&outcome.report), sizeof outcome.report);
  outcome.stops = stops_in(outcome.result.err);
  for (const auto& [host, bytes] : f.inputs) outcome.files[host] = s.read("run/" + host);
  for (const Output& output : f.outputs) outcome.files[output.host] = s.read("run/" + output.host);
  return outcome;
}

// ---- The checks.

class Checker {
 public:
  Checker(const Fixture& f, const Fault& fault, const std::string& answers, const Outcome& o)
      : f_(f), fault_(fault), answers_(answers), o_(o) {}

  std::vector<std::string> problems() {
    check_status_and_stops();
    check_inputs();
    check_outputs();
    return problems_;
  }

 private:
  void problem(const std::string& text) { problems_.push_back(text); }

  // A part-way call alone fails nothing (it returned what it put or got);
  // only its follower's failure counts.
  bool struck() const { return o_.report.failed != 0; }
  bool interrupted_only() const { return fault_.error == "EINTR"; }
  std::string struck_host() const {
    std::string path = o_.report.struck_path;
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  std::string struck_name() const {
    auto found = f_.names.find(struck_host());
    return found == f_.names.end() ? struck_host() : found->second;
  }
  bool struck_output() const { return f_.is_output(struck_host()); }
  // A write to an output failed and was reported to the program.
  bool write_failed() const { return struck() && !interrupted_only() && fault_.call == e2e::kFaultWrite; }
  bool output_call_failed() const {
    return struck() && !interrupted_only() && struck_output() &&
           (fault_.call == e2e::kFaultWrite || fault_.call == e2e::kFaultFsync || fault_.call == e2e::kFaultClose);
  }

  // Whether the run was ended by an answer (or by the end of the answers).
  bool aborted() const {
    for (size_t i = 0; i < o_.stops.size(); ++i) {
      if (i >= answers_.size()) return true;
      if (aborts(o_.stops[i], answers_[i])) return true;
    }
    return false;
  }
  // An answer that went on past a failure: retry at the prompt, CONTINUE or
  // SKIP at a halt.
  bool accepted() const {
    for (size_t i = 0; i < o_.stops.size() && i < answers_.size(); ++i) {
      const Stop& stop = o_.stops[i];
      char answer = answers_[i];
      if (stop.prompt ? (answer != 'C' && answer != 'c' && answer != 'I' && answer != 'i')
                      : (answer == '0' || answer == '1'))
        return true;
    }
    return false;
  }
  // Each write error halt shown stands for a record that a failed write
  // broke and that may be missing.
  // Of one file, or of any when `file` is empty.
  size_t write_halts(const std::string& file = "") const {
    return std::count_if(o_.stops.begin(), o_.stops.end(), [&](const Stop& stop) {
      return !stop.prompt && (stop.code == 34 || stop.code == 44) && (file.empty() || stop.file == file);
    });
  }

  // The halt codes that a failure of this call on this file may show: the
  // ordinary one and the extended one.
  std::vector<int> halt_codes() const {
    switch (fault_.call) {
      case e2e::kFaultWrite:
      case e2e::kFaultFsync:
      case e2e::kFaultClose: return {34, 44};
      case e2e::kFaultRead: return {33, 43};
      case e2e::kFaultSeek: return {31, 41, 33, 43};
      default: return struck_output() ? std::vector<int>{32, 42} : std::vector<int>{31, 41};
    }
  }
  std::string choices() const {
    return fault_.call == e2e::kFaultWrite || fault_.call == e2e::kFaultFsync || fault_.call == e2e::kFaultClose
               ? "0123"
               : "23";
  }
  // The halt of the failed call on the struck file. From a device that has
  // gone, another output's records may meet it first: they are written out
  // before a halt shows, and that output's halt comes first.
  bool is_failure_halt(const Stop& stop) const {
    std::vector<int> codes = halt_codes();
    const bool file_fits =
        stop.file == struck_name() || (fault_.persist && fault_.call == e2e::kFaultWrite && is_output_name(stop.file));
    return !stop.prompt && std::find(codes.begin(), codes.end(), stop.code) != codes.end() && file_fits &&
           stop.choices == choices();
  }
  bool is_output_name(const std::string& name) const {
    return std::any_of(f_.outputs.begin(), f_.outputs.end(),
                       [&](const Output& o) { return f_.names.at(o.host) == name; });
  }
  // The halt's reason names the file, where it is on the host, and the
  // error that the call reported.
  void check_reason(const Stop& stop) {
    std::string host = "/run/" + struck_host();
    for (const auto& [file, name] : f_.names)
      if (name == stop.file) host = "/run/" + file;
    const std::string error = std::strerror(o_.report.struck_error);
    if (stop.reason.find(stop.file + " is ") == std::string::npos || stop.reason.find(host) == std::string::npos ||
        stop.reason.find(error) == std::string::npos)
      problem("the reason before " + stop.text() + " is \"" + stop.reason + "\", not " + stop.file + ", " + host +
              " and \"" + error + "\"");
  }

  void check_status_and_stops() {
    const int status = o_.result.status;
    if (status == 128 + 9) {
      problem("no end within " + std::to_string(kRunSeconds) + " s (killed)");
      return;
    }
    const int expected = aborted() ? 4 : 0;
    if (status != expected) problem("exit status " + std::to_string(status) + ", expected " + std::to_string(expected));
    if (!struck() || interrupted_only()) {
      if (!o_.stops.empty()) problem("shows " + o_.stops[0].text() + " though no call failed for good");
      return;
    }
    // An input's close that fails loses nothing; a failed open may be
    // taken back by the next try of the same open; a failed seek may be one
    // whose position nothing needs (where a large output stands, to write it
    // back to its device early).
    const bool may_pass_quietly = fault_.call == e2e::kFaultOpen || fault_.call == e2e::kFaultSeek ||
                                  (fault_.call == e2e::kFaultClose && !struck_output());
    if (o_.stops.empty()) {
      if (!may_pass_quietly)
        problem(std::string(e2e::fault_call_name(fault_.call)) + " on " + struck_name() + " failed, nothing shown");
      return;
    }
    const Stop& first = o_.stops[0];
    const bool critical = fault_.error == "EIO" && fault_.call != e2e::kFaultClose;
    for (const Stop& stop : o_.stops)
      if (is_failure_halt(stop)) {
        check_reason(stop);
        break;
      }
    if (critical) {
      if (!first.prompt) problem("first shows " + first.text() + ", expected the critical error prompt");
      // Ignored, the failure becomes the call's halt (an open may still
      // succeed at its next try).
      if (first.prompt && !answers_.empty() && answers_[0] == 'I' && o_.stops.size() > 1 &&
          !is_failure_halt(o_.stops[1]))
        problem("after I shows " + o_.stops[1].text() + ", expected the " + e2e::fault_call_name(fault_.call) +
                " halt of " + struck_name());
      if (first.prompt && !answers_.empty() && answers_[0] == 'I' && o_.stops.size() == 1 && !may_pass_quietly)
        problem("after I nothing more shown");
    } else if (!is_failure_halt(first) && !(fault_.call == e2e::kFaultClose && first.prompt)) {
      problem("first shows " + first.text() + ", expected the " + e2e::fault_call_name(fault_.call) + " halt of " +
              struck_name() + " with choices " + choices());
    }
    for (size_t i = 1; i < o_.stops.size(); ++i) {
      const Stop& stop = o_.stops[i];
      std::vector<int> codes = halt_codes();
      if (!stop.prompt && std::find(codes.begin(), codes.end(), stop.code) == codes.end())
        problem("then shows " + stop.text() + ", not a halt of the failed " + e2e::fault_call_name(fault_.call));
    }
    if (status == 0 && output_call_failed() && !accepted())
      problem("exit status 0 after a failed " + std::string(e2e::fault_call_name(fault_.call)) +
              " that no answer accepted");
  }

  void check_inputs() {
    for (const auto& [host, bytes] : f_.inputs)
      if (o_.files.at(host) != bytes) problem("input " + f_.names.at(host) + " changed");
  }

  // The outputs: before-content kept, then whole records. Taken in order,
  // the outputs' records are the clean run's with no more missing than
  // write halts were shown, and after an abort those after the last one
  // written. From a device that has gone, each output is taken on its own:
  // after an abort every one may lose the records it still had to write.
  void check_outputs() {
    std::vector<std::string> produced, expected;
    bool unopened_seen = false;
    const bool abort = aborted();
    for (size_t i = 0; i < f_.outputs.size(); ++i) {
      const Output& output = f_.outputs[i];
      const std::string& bytes = o_.files.at(output.host);
      const std::string& name = f_.names.at(output.host);
      if (bytes == "<missing>") {
        problem(name + " is missing");
        continue;
      }
      size_t base = 0;
      if (output.extended) {
        // Nothing appended: the file as it was, its end-of-file mark too.
        base = bytes == output.before ? bytes.size() : output.staying();
        if (bytes.size() < base || bytes.compare(0, base, output.before, 0, base) != 0) {
          problem(name + " lost what it held before the run (" + std::to_string(bytes.size()) + " bytes now, " +
                  std::to_string(output.before.size()) + " before)");
          continue;
        }
      } else if (bytes == output.before) {
        // Not opened: only a run that ended at an earlier open leaves it.
        if (!abort) problem(name + " was never emptied, yet the run did not end early");
        unopened_seen = true;
        continue;
      } else if (unopened_seen) {
        problem(name + " was written though an earlier output was never opened");
      }
      const size_t added = bytes.size() - base;
      if (added % output.record_length != 0) {
        // Where the file cannot be cut back, saying so is all a run can do.
        if (o_.report.truncates_failed && o_.result.err.find("/run/" + output.host) != std::string::npos) continue;
        problem(name + " ends in a part of a record (" + std::to_string(bytes.size()) + " bytes, " +
                std::to_string(base) + " before the run)" +
                (o_.report.truncates_failed ? " and its host path is not on standard error" : ""));
        continue;
      }
      std::vector<std::string> file_produced, file_expected;
      for (size_t at = base; at < bytes.size(); at += output.record_length)
        file_produced.push_back(bytes.substr(at, output.record_length));
      const std::string& model = f_.model[i];
      size_t model_base = output.extended ? output.staying() : 0;
      for (size_t at = model_base; at < model.size(); at += output.record_length)
        file_expected.push_back(model.substr(at, output.record_length));
      if (fault_.persist) check_stream(file_produced, file_expected, abort, name);
      produced.insert(produced.end(), file_produced.begin(), file_produced.end());
      expected.insert(expected.end(), file_expected.begin(), file_expected.end());
    }
    if (unopened_seen) return;  // the run never got to its records
    if (!fault_.persist) check_stream(produced, expected, abort, "");
    check_handed_over();
  }

  // The records that the program had handed over when a write failed once
  // reach the file, however the run then ends (the one that the write broke
  // aside, when its halt was shown): the calls after it succeed.
  void check_handed_over() {
    if (!write_failed() || fault_.persist || !struck_output()) return;
    for (const Output& output : f_.outputs) {
      if (output.host != struck_host()) continue;
      const int64_t base = output.extended ? static_cast<int64_t>(output.staying()) : 0;
      const int64_t handed =
          (o_.report.struck_offset + o_.report.struck_size - base) / static_cast<int64_t>(output.record_length);
      const int64_t kept =
          (static_cast<int64_t>(o_.files.at(output.host).size()) - base) / static_cast<int64_t>(output.record_length);
      if (kept + static_cast<int64_t>(write_halts()) < handed)
        problem(f_.names.at(output.host) + " holds " + std::to_string(kept) + " records; " + std::to_string(handed) +
                " had been handed over when its write failed");
    }
  }

  // The records produced are the expected ones in order, some left out: as
  // many as write error halts were shown (each loses the record that its
  // write broke), and after an abort those after the last one written.
  // `file`: the output they are of, or "" for all of them in order.
  void check_stream(const std::vector<std::string>& produced, const std::vector<std::string>& expected, bool abort,
                    const std::string& file) {
    const std::string of = file.empty() ? "the output" : file;
    size_t next = 0, left_out = 0, first_left_out = 0;
    for (size_t i = 0; i < produced.size(); ++i) {
      size_t k = next;
      while (k < expected.size() && expected[k] != produced[i]) ++k;
      if (k == expected.size()) {
        problem("record " + std::to_string(i + 1) + " of " + of + " is not the one expected there" +
                (i > 0 && produced[i] == produced[i - 1] ? " (the one before it twice)" : ""));
        return;
      }
      if (k > next && left_out == 0) first_left_out = next + 1;
      left_out += k - next;
      next = k + 1;
    }
    if (!abort && next < expected.size() && left_out == 0) first_left_out = next + 1;
    const size_t lost = left_out + (abort ? 0 : expected.size() - next);
    const size_t may_lose = write_failed() ? write_halts(file) : 0;
    if (lost > may_lose)
      problem(std::to_string(lost) + " records of " + of + " missing, the first of them record " +
              std::to_string(first_left_out) + " (" + std::to_string(may_lose) + " may be)");
  }

  const Fixture& f_;
  const Fault& fault_;
  const std::string& answers_;
  const Outcome& o_;
  std::vector<std::string> problems_;
};

// ---- The sweep.

struct Sweep {
  const Fixture& fixture;
  const Scratch& scratch;
  size_t runs = 0;
  std::vector<std::string> failures;

  std::string repro(const Fault& fault, uint64_t at, const std::string& answers) const {
    return "FAULT_SWEEP_ONLY=" + fault.key(fixture.name, at) + " answers \"" + answers + "\"";
  }

  void show(const Outcome& outcome, const std::string& answers) const {
    std::printf("---- answers \"%s\": status %d, struck %d (failed %d) %s %lld of %lld bytes kept\n%s", answers.c_str(),
                outcome.result.status, outcome.report.struck, outcome.report.failed, outcome.report.struck_path,
                static_cast<long long>(outcome.report.struck_kept), static_cast<long long>(outcome.report.struck_size),
                outcome.result.err.c_str());
    for (const Output& output : fixture.outputs)
      std::printf("  %s: %zu bytes (%zu before)\n", output.host.c_str(), outcome.files.at(output.host).size(),
                  output.before.size());
  }

  // One run, then one run for each answer to the stop that the end of the
  // answers met.
  void explore(const Fault& fault, uint64_t at, const std::string& answers) {
    Outcome outcome = run_once(fixture, scratch, fault, at, answers);
    ++runs;
    if (std::getenv("FAULT_SWEEP_ONLY")) show(outcome, answers);
    Checker checker(fixture, fault, answers, outcome);
    std::vector<std::string> problems = checker.problems();
    if (!problems.empty()) {
      std::string shown;
      for (const Stop& stop : outcome.stops) shown += (shown.empty() ? "" : ", ") + stop.text();
      std::string line = fixture.name + " " + e2e::fault_call_name(fault.call) + " #" + std::to_string(at) + " " +
                         fault.label() + " on " + outcome.report.struck_path + ", answers \"" + answers +
                         "\", shown [" + shown + "], status " + std::to_string(outcome.result.status) + ":";
      for (const std::string& p : problems) line += "\n      " + p;
      line += "\n      repro: " + repro(fault, at, answers);
      failures.push_back(line);
    }
    if (!outcome.report.failed || outcome.result.status == 128 + 9) return;
    // A device that has gone asks again at every record: three answers
    // show how the run goes on.
    const size_t most = fault.persist ? kMostAnswers - 1 : kMostAnswers;
    if (outcome.stops.size() <= answers.size() || answers.size() >= most) return;
    for (char answer : answers_for(outcome.stops[answers.size()])) {
      // A second retry meets what the first met.
      if (answer == 'r' && answers.find('r') != std::string::npos) continue;
      explore(fault, at, answers + answer);
    }
  }
};

class FaultSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(FaultSweep, EveryFaultEveryAnswer) {
  const SweepCase& c = GetParam();
  ASSERT_EQ(access(fault_library().c_str(), R_OK), 0) << fault_library();
  const Fixture fixture = fixture_of(c.fixture);
  Scratch scratch;
  scratch.make_dir("run");

  // A clean run: the model's result, and how many calls of each kind there are.
  Outcome clean = run_once(fixture, scratch, std::nullopt, 0, "");
  ASSERT_EQ(clean.result.status, 0) << clean.result.err;
  for (size_t i = 0; i < fixture.outputs.size(); ++i)
    ASSERT_TRUE(clean.files.at(fixture.outputs[i].host) == fixture.model[i]) << fixture.outputs[i].host;
  const uint64_t calls = clean.report.calls[c.call];
  ASSERT_GT(calls, 0u) << "no " << e2e::fault_call_name(c.call) << " on the program's files";

  // The spread, and the first call of each turn of a file: where one file's
  // records wait in their buffer while another's are written.
  std::vector<uint64_t> ns = e2e::spread(calls, e2e::sweep_points(FAULT_SWEEP_DEFAULT_POINTS));
  ns.insert(ns.end(), clean.report.turns[c.call], clean.report.turns[c.call] + clean.report.turn_count[c.call]);
  std::sort(ns.begin(), ns.end());
  ns.erase(std::unique(ns.begin(), ns.end()), ns.end());

  Sweep sweep{fixture, scratch, 0, {}};
  std::string only = std::getenv("FAULT_SWEEP_ONLY") ? std::getenv("FAULT_SWEEP_ONLY") : "";
  for (const Fault& fault : faults_for(c.call)) {
    for (uint64_t at : only.empty() ? ns : e2e::spread(calls, "all")) {
      if (!only.empty() && fault.key(c.fixture, at) != only) continue;
      sweep.explore(fault, at, "");
    }
  }
  write_summary(case_name({c, 0}), sweep.runs);
  std::printf("fault sweep %s %s: %zu runs checked (%llu calls, N in {", c.fixture, e2e::fault_call_name(c.call),
              sweep.runs, static_cast<unsigned long long>(calls));
  for (uint64_t at : ns) std::printf(" %llu", static_cast<unsigned long long>(at));
  std::printf(" }), %zu failed\n", sweep.failures.size());
  for (const std::string& failure : sweep.failures) ADD_FAILURE() << failure;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sweep, FaultSweep,
    ::testing::Values(SweepCase{"section-split", e2e::kFaultWrite}, SweepCase{"section-split", e2e::kFaultRead},
                      SweepCase{"section-split", e2e::kFaultOpen}, SweepCase{"section-split", e2e::kFaultFsync},
                      SweepCase{"section-split", e2e::kFaultClose}, SweepCase{"section-join", e2e::kFaultWrite},
                      SweepCase{"section-join", e2e::kFaultRead}, SweepCase{"section-join", e2e::kFaultOpen},
                      SweepCase{"section-join", e2e::kFaultFsync}, SweepCase{"section-join", e2e::kFaultClose},
                      SweepCase{"listing-scan", e2e::kFaultWrite}, SweepCase{"listing-scan", e2e::kFaultRead},
                      SweepCase{"listing-scan", e2e::kFaultOpen}, SweepCase{"listing-scan", e2e::kFaultFsync},
                      SweepCase{"listing-scan", e2e::kFaultClose}, SweepCase{"section-split", e2e::kFaultSeek},
                      SweepCase{"section-join", e2e::kFaultSeek}, SweepCase{"listing-scan", e2e::kFaultSeek},
                      // Appending onto a DOS end-of-file mark: the mark stays until a record replaces it.
                      SweepCase{"section-join-onto-mark", e2e::kFaultWrite},
                      SweepCase{"section-join-onto-mark", e2e::kFaultRead},
                      SweepCase{"section-join-onto-mark", e2e::kFaultSeek},
                      SweepCase{"listing-scan-onto-mark", e2e::kFaultWrite},
                      SweepCase{"listing-scan-onto-mark", e2e::kFaultRead},
                      SweepCase{"listing-scan-onto-mark", e2e::kFaultSeek}),
    case_name);
// clang-format on

}  // namespace
