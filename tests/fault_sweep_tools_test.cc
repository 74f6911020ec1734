// A fault sweep of the tools at their system calls: run-command-file runs a
// divide (SYSDV3 onto a folder as drive A:) and joins (SYSCB2 of each section
// back), with the fault injector preloaded into it alone (FAULT_PROGRAM; the
// batch programs it starts have a sweep of their own); divide-job and
// combine-job run the same from their front ends' keys, their own calls
// failing. The Nth call of each
// kind on the files of the work folder and of drive A: fails with EIO,
// ENOSPC, EINTR, the error its call gives when another holds the file, or
// stops part-way, for a spread of N over the calls of a clean run. The
// operator answers Y and Enter at every prompt; after a failure, in runs of
// their own, S or the end of the input at the prompt that asks again.
//
// After every run: no hang; the file being divided unchanged; every
// diskette said to be "written to A: and verified" (or kept as this job's)
// holds what the clean run put there; no job record beside a section or
// checksum file of another job (drive A: holds an older job's diskettes
// before the divide); a join leaves drive A: as it was; the to-file holds
// what it held, or that and whole sections in order, or the rebuilt file;
// "checksum matches" and exit status 0 only for a to-file that is the
// original; a section said to be joined is in the to-file.
//
// FAULT_SWEEP_POINTS (default 4, 2 in a sanitizer build) is how many values
// of N each kind of call gets; "all" takes every N.
// FAULT_SWEEP_ONLY="fixture:call:N:error[:keep]" runs that one fault and
// shows what each of its runs said and left on drive A:.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/batch_files.h"
#include "tests/support/fault_inject.h"
#include "tests/support/fault_sweep.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;
using e2e::case_name;
using e2e::Scratch;
using e2e::SweepCase;

constexpr size_t kSection = 1106944;  // a section for a 1.2 MB diskette
constexpr int kRunSeconds = 30;
constexpr int kSections = 2;
const std::string kFieldExit = "\x05";
#ifndef FAULT_SWEEP_DEFAULT_POINTS
#define FAULT_SWEEP_DEFAULT_POINTS 4
#endif

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string section_name(int n, const char* extension) { return "FILSEC" + std::to_string(n) + "." + extension; }

// A command file as the front ends write it: CR-ended lines.
std::string command_file(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r";
  return bytes;
}

// The files of one folder: name -> bytes.
using Folder = std::map<std::string, std::string>;

Folder read_folder(const std::string& path) {
  Folder folder;
  for (const auto& entry : fs::directory_iterator(path)) {
    if (!entry.is_regular_file()) continue;
    std::FILE* file = std::fopen(entry.path().c_str(), "rb");
    std::string bytes;
    char buffer[65536];
    for (size_t n; file && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    if (file) std::fclose(file);
    folder[entry.path().filename().string()] = bytes;
  }
  return folder;
}

void write_folder(const Scratch& s, const std::string& dir, const Folder& folder) {
  fs::remove_all(s.path(dir));
  s.make_dir(dir);
  for (const auto& [name, bytes] : folder) s.write(dir + "/" + name, bytes);
}

std::string held(const Folder& folder, const std::string& name) {
  auto found = folder.find(name);
  return found == folder.end() ? "<missing>" : found->second;
}

// ---- The fixtures: what the work folder and drive A: hold before a run.

struct Fixture {
  std::string name;
  std::string program = "run-command-file";  // the one whose calls fail
  std::vector<std::string> args;
  std::string keys;  // the front end's, before the answers to the procedure
  Folder work, a;    // before the run
  bool divides = false;
  std::string original;               // the file divided, or to be rebuilt
  Folder old_job, new_job;            // the diskette files of an older job and of this one
  std::vector<std::string> unjoined;  // what the to-file may hold with no section joined
  std::string first, both;            // ... with section 1, with both (before the cut back)

  // How many sections the to-file holds, or -1 for bytes that are none of these.
  int sections_in(const std::string& to) const {
    if (to == original || to == both) return 2;
    if (to == first) return 1;
    return std::find(unjoined.begin(), unjoined.end(), to) != unjoined.end() ? 0 : -1;
  }
};

// The diskette files of a clean divide of `bytes` as BIG.DAT.
Folder divided(const Scratch& s, const std::string& bytes) {
  write_folder(s, "run/work", {{"BIG.DAT", bytes}, {"DIV2.DAT", command_file({"SYSDV3 INFILE1=BIG.DAT     ."})}});
  write_folder(s, "run/A", {});
  e2e::Result result = e2e::run(e2e::build_dir() + "/bin/run-command-file", {"DIV2"}, s.path("run/work"),
                                std::string(8, '\n'), {"DOS_DRIVE_A=" + s.path("run/A")}, kRunSeconds);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  return read_folder(s.path("run/A"));
}

Fixture fixture_of(const std::string& name, const Scratch& s) {
  Fixture f;
  f.name = name;
  f.original = e2e::pattern(kSection + 1000, 41);  // two sections, the second padded
  f.new_job = divided(s, f.original);
  f.first = held(f.new_job, "FILSEC1.DAT");
  f.both = f.first + held(f.new_job, "FILSEC2.DAT");
  if (name.rfind("tools-divide", 0) == 0) {
    f.divides = true;
    f.args = {"DIV2"};
    f.old_job = divided(s, e2e::pattern(kSection + 3000, 42));
    f.a = f.old_job;
    f.work = {{"BIG.DAT", f.original}, {"DIV2.DAT", command_file({"ECHO OFF", "SYSDV3 INFILE1=BIG.DAT     ."})}};
    if (name == "tools-divide-job") {
      // The front end writes the command files: the name, the path, drive type 1 (SYSDV3), the option.
      f.program = "divide-job";
      f.args = {};
      f.keys = "BIG.DAT" + kFieldExit + "C:\\DATA" + kFieldExit + "1" + kFieldExit + "1" + kFieldExit + "\r";
      f.work.erase("DIV2.DAT");
    }
    return f;
  }
  f.args = {"CMB2"};
  f.a = f.new_job;
  f.work = {{"DVPARM.DAT", e2e::combine_parameters(512, 999999999)}};
  std::vector<std::string> lines = {"ECHO OFF"};
  if (name == "tools-join") {
    // A to-file that is not there yet; a broken first join may leave it empty.
    f.unjoined = {"<missing>", ""};
    lines.push_back("SYSCB2 INFILE1=FILSEC1 .DAT,INFILE2=BIG     .DAT");
  } else {
    // The operator's own half-rebuilt file.
    f.work["BIG.DAT"] = f.first;
  }
  lines.push_back("SYSCB2 INFILE1=FILSEC2 .DAT,INFILE2=BIG     .DAT");
  f.work["CMB2.DAT"] = command_file(lines);
  if (name == "tools-combine-job") {
    // Section 2 from the front end's request: the from-file, the bounds, the to-file, the option.
    f.program = "combine-job";
    f.args = {};
    f.keys = "FILSEC2" + kFieldExit + "DAT" + kFieldExit + "512" + kFieldExit + "999999999" + kFieldExit + "BIG" +
             kFieldExit + "DAT" + kFieldExit + kFieldExit + "1" + kFieldExit + "\r";
    f.work.erase("CMB2.DAT");
    f.work.erase("DVPARM.DAT");
  }
  return f;
}

// ---- One fault, one run.

struct Fault {
  int call;
  std::string error;    // errno name
  long long keep = -1;  // part-way: bytes let through; -1 none
  std::string label() const { return error + (keep >= 0 ? " part-way" : ""); }
  std::string key(const std::string& fixture, uint64_t at) const {
    return fixture + ":" + e2e::fault_call_name(call) + ":" + std::to_string(at) + ":" + error +
           (keep >= 0 ? ":" + std::to_string(keep) : "");
  }
};

// What each kind of call may meet: ENOSPC where a full medium gives it, the
// error of a lock that another run holds, a cache drop that is refused.
std::vector<Fault> faults_for(int call) {
  switch (call) {
    case e2e::kFaultWrite: return {{call, "EIO"}, {call, "ENOSPC"}, {call, "EINTR"}, {call, "EIO", 700}};
    case e2e::kFaultRead: return {{call, "EIO"}, {call, "EINTR"}, {call, "EIO", 700}};
    case e2e::kFaultOpen:
    case e2e::kFaultFsync:
    case e2e::kFaultClose:
    case e2e::kFaultRename:
    case e2e::kFaultTruncate: return {{call, "EIO"}, {call, "ENOSPC"}, {call, "EINTR"}};
    case e2e::kFaultLock: return {{call, "EAGAIN"}, {call, "EIO"}};
    case e2e::kFaultAdvise: return {{call, "EINVAL"}, {call, "EIO"}};
    case e2e::kFaultStat: return {{call, "EIO"}, {call, "EACCES"}};
    default: return {{call, "EIO"}, {call, "EINTR"}};
  }
}

struct Outcome {
  e2e::Result result;
  e2e::FaultReport report{};
  Folder work, a;  // after the run
};

Outcome run_once(const Fixture& f, const Scratch& s, const std::optional<Fault>& fault, uint64_t at,
                 const std::string& answers) {
  write_folder(s, "run/work", f.work);
  write_folder(s, "run/A", f.a);
  const std::string report = s.path("report.bin");
  std::vector<std::string> env = e2e::injector_environment(s.path("run"), report);
  env.push_back("FAULT_PROGRAM=" + f.program);
  env.push_back("DOS_DRIVE_A=" + s.path("run/A"));
  if (fault) e2e::add_fault(fault->call, at, fault->error, fault->keep, &env);
  Outcome o;
  o.result =
      e2e::run(e2e::build_dir() + "/bin/" + f.program, f.args, s.path("run/work"), f.keys + answers, env, kRunSeconds);
  std::FILE* in = std::fopen(report.c_str(), "rb");
  if (in) {
    if (std::fread(&o.report, sizeof o.report, 1, in) != 1) o.report = {};
    std::fclose(in);
  }
  o.work = read_folder(s.path("run/work"));
  o.a = read_folder(s.path("run/A"));
  return o;
}

// ---- The checks.

std::vector<std::string> problems_of(const Fixture& f, const Outcome& o) {
  std::vector<std::string> problems;
  const std::string& out = o.result.out;
  if (o.result.status == 128 + 9) problems.push_back("hung: killed after " + std::to_string(kRunSeconds) + " s");
  // A sync that failed (of a file before it is read back from the medium,
  // of the to-file, of a folder) is said: a read-back after it may have
  // come from the host's cache, and "verified" would be untrue. Not so a
  // look at what the diskette held before (an older job's record, which
  // is then simply written over), nor a call interrupted, which is made
  // again.
  const std::string struck = fs::path(o.report.struck_path).filename().string();
  if (o.report.failed && o.report.struck_call == e2e::kFaultFsync && o.report.struck_error != EINTR &&
      f.a.count(struck) == 0 && !contains(out + o.result.err, std::strerror(o.report.struck_error)))
    problems.push_back(std::string("the failed sync of ") + o.report.struck_path + " was not said");
  if (f.divides) {
    if (held(o.work, "BIG.DAT") != f.original) problems.push_back("BIG.DAT, the file divided, changed");
    for (int n = 1; n <= kSections; ++n) {
      const std::string name = section_name(n, "DAT");
      const bool said = contains(out, name + " written to A: and verified") ||
                        contains(out, "diskette " + std::to_string(n) + " already holds " + name);
      bool whole = true;
      for (const char* extension : {"DAT", "SUM", "JOB"})
        whole = whole && held(o.a, section_name(n, extension)) == held(f.new_job, section_name(n, extension));
      if (said && !whole) problems.push_back(name + " said to be written and verified, but A: does not hold it whole");
      if (!said && o.result.status == 0)
        problems.push_back("exit status 0, but " + name + " was not said to be written");
    }
  } else if (o.a != f.a) {
    problems.push_back("the join changed drive A:");
  }
  // A job record stands for its section: never beside another job's files.
  for (int n = 1; n <= kSections; ++n) {
    const std::string job = held(o.a, section_name(n, "JOB"));
    if (job == "<missing>") continue;
    const Folder* own = job == held(f.new_job, section_name(n, "JOB"))   ? &f.new_job
                        : job == held(f.old_job, section_name(n, "JOB")) ? &f.old_job
                                                                         : nullptr;
    if (!own) {
      problems.push_back(section_name(n, "JOB") + " is the job record of neither job");
      continue;
    }
    for (const char* extension : {"DAT", "SUM"})
      if (held(o.a, section_name(n, extension)) != held(*own, section_name(n, extension)))
        problems.push_back(section_name(n, "JOB") + " lies beside a " + section_name(n, extension) +
                           " that is not its job's");
  }
  if (f.divides) return problems;

  const std::string to = held(o.work, "BIG.DAT");
  const int sections_held = f.sections_in(to);
  if (sections_held < 0) {
    problems.push_back("BIG.DAT, the to-file, holds " + std::to_string(to.size()) +
                       " bytes that are neither what it held nor whole sections in order");
    return problems;
  }
  if (contains(out, "checksum matches") && to != f.original)
    problems.push_back("\"checksum matches\" for a rebuilt file that differs from the original");
  if (o.result.status == 0 && to != f.original) problems.push_back("exit status 0, but BIG.DAT is not rebuilt");
  for (int n = 1; n <= kSections; ++n)
    if (contains(out, section_name(n, "DAT") + " joined onto BIG.DAT") && n > sections_held)
      problems.push_back(section_name(n, "DAT") + " said to be joined, but BIG.DAT holds " +
                         std::to_string(sections_held) + " sections");
  return problems;
}

// ---- The sweep.

// The answers as they read in a message: one line after another.
std::string shown(const std::string& answers) {
  std::string text;
  for (char c : answers) text += c == '\n' ? std::string("\\n") : std::string(1, c);
  return text;
}

// Answers: Y and Enter at every prompt.
std::string going_on(size_t prompts) {
  std::string answers;
  for (size_t i = 0; i < prompts; ++i) answers += "Y\n";
  return answers;
}

// The prompts answered before the first one that asks again after a
// failure; none when no prompt asked again.
std::optional<size_t> prompts_before_asking_again(const std::string& out) {
  const size_t again = out.find("Press Enter to try again");
  if (again == std::string::npos) return std::nullopt;
  size_t prompts = 0;
  for (size_t at = out.find("and press Enter"); at < again; at = out.find("and press Enter", at + 1)) ++prompts;
  return prompts;
}

struct Sweep {
  const Fixture& fixture;
  const Scratch& scratch;
  size_t runs = 0;
  std::vector<std::string> failures;

  void check(const Fault& fault, uint64_t at, const std::string& answers, const Outcome& o) {
    ++runs;
    if (std::getenv("FAULT_SWEEP_ONLY")) {
      std::printf("---- answers \"%s\": status %d, struck %d (failed %d) %s\n%s%s", shown(answers).c_str(),
                  o.result.status, o.report.struck, o.report.failed, o.report.struck_path, o.result.out.c_str(),
                  o.result.err.c_str());
      for (const auto& [name, bytes] : o.a) std::printf("  A:%s %zu bytes\n", name.c_str(), bytes.size());
      std::printf("  BIG.DAT %zu bytes\n", held(o.work, "BIG.DAT").size());
    }
    std::vector<std::string> problems = problems_of(fixture, o);
    if (problems.empty()) return;
    std::string line = fixture.name + " " + e2e::fault_call_name(fault.call) + " #" + std::to_string(at) + " " +
                       fault.label() + " on " + o.report.struck_path + ", answers \"" + shown(answers) + "\", status " +
                       std::to_string(o.result.status) + ":";
    for (const std::string& p : problems) line += "\n      " + p;
    line += "\n      " + o.result.err;
    line += "      repro: FAULT_SWEEP_ONLY=" + fault.key(fixture.name, at);
    failures.push_back(line);
  }

  // Going on at every prompt; then, where a prompt asked again, S there and
  // the end of the input there, in runs of their own.
  void explore(const Fault& fault, uint64_t at) {
    const std::string all_on = going_on(12);
    Outcome first = run_once(fixture, scratch, fault, at, all_on);
    check(fault, at, all_on, first);
    // The prompts are on the runner's standard output, on a job's standard
    // error: in either stream alone, in order.
    std::optional<size_t> prompts = prompts_before_asking_again(first.result.out + first.result.err);
    if (!prompts) return;
    for (const std::string& answers : {going_on(*prompts) + "S\n", going_on(*prompts)})
      check(fault, at, answers, run_once(fixture, scratch, fault, at, answers));
  }
};

class ToolFaultSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(ToolFaultSweep, EveryFaultAtEveryPrompt) {
  const SweepCase& c = GetParam();
  ASSERT_EQ(access(e2e::fault_library().c_str(), R_OK), 0) << e2e::fault_library();
  Scratch scratch;
  scratch.make_dir("run");
  const Fixture fixture = fixture_of(c.fixture, scratch);
  ASSERT_FALSE(HasFailure()) << "the fixture's own divide failed";

  Outcome clean = run_once(fixture, scratch, std::nullopt, 0, going_on(12));
  ASSERT_EQ(clean.result.status, 0) << clean.result.out << clean.result.err;
  ASSERT_TRUE(problems_of(fixture, clean).empty()) << clean.result.out;
  const uint64_t calls = clean.report.calls[c.call];
  // Not every kind of call is made on every journey (a join writes through section-join).
  if (calls == 0) GTEST_SKIP() << "run-command-file makes no " << e2e::fault_call_name(c.call) << " here";

  // The spread, and the first call of each turn of a file: where a step
  // moves from one file to the next (the to-file's facts after the
  // section's, the job record's after the checksum file's).
  std::vector<uint64_t> ns = e2e::spread(calls, e2e::sweep_points(FAULT_SWEEP_DEFAULT_POINTS));
  ns.insert(ns.end(), clean.report.turns[c.call], clean.report.turns[c.call] + clean.report.turn_count[c.call]);
  std::sort(ns.begin(), ns.end());
  ns.erase(std::unique(ns.begin(), ns.end()), ns.end());
  const std::string only = std::getenv("FAULT_SWEEP_ONLY") ? std::getenv("FAULT_SWEEP_ONLY") : "";
  Sweep sweep{fixture, scratch, 0, {}};
  for (const Fault& fault : faults_for(c.call)) {
    for (uint64_t at : only.empty() ? ns : e2e::spread(calls, "all")) {
      if (!only.empty() && fault.key(c.fixture, at) != only) continue;
      sweep.explore(fault, at);
    }
  }
  e2e::write_summary(case_name({c, 0}), sweep.runs);
  std::printf("fault sweep %s %s: %zu runs checked (%llu calls), %zu failed\n", c.fixture, e2e::fault_call_name(c.call),
              sweep.runs, static_cast<unsigned long long>(calls), sweep.failures.size());
  for (const std::string& failure : sweep.failures) ADD_FAILURE() << failure;
}

std::vector<SweepCase> all_cases() {
  std::vector<SweepCase> cases;
  for (const char* fixture : {"tools-divide", "tools-join", "tools-join-onto"})
    for (int call = 0; call < e2e::kFaultCalls; ++call) cases.push_back({fixture, call});
  // A job's own calls on files are the facts of the command files it runs
  // (an empty one is skipped); the runner under it has the cases above.
  for (const char* fixture : {"tools-divide-job", "tools-combine-job"}) cases.push_back({fixture, e2e::kFaultStat});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sweep, ToolFaultSweep, ::testing::ValuesIn(all_cases()), case_name);

// The private folder of a job, in TMPDIR, whose last file will not go at
// the job's end (its last unlink there fails with EIO): the job says so,
// naming the folder, and does not end as done; the folder is where it says.
TEST(ToolFaults, AJobSaysAPrivateFolderThatCannotBeRemoved) {
  ASSERT_EQ(access(e2e::fault_library().c_str(), R_OK), 0) << e2e::fault_library();
  Scratch s;
  for (const char* dir : {"run/work", "run/join", "run/A", "run/tmp"}) s.make_dir(dir);
  s.write("run/work/BIG.DAT", e2e::pattern(3000, 5));
  struct {
    std::string job;
    std::vector<std::string> args;
    std::string from;
    std::string left_over;  // what each run starts without
  } cases[] = {
      {"divide-job", {"BIG.DAT"}, "run/work", "run/A/FILSEC1.DAT"},
      {"combine-job", {"--rebuild"}, "run/join", "run/join/BIG.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    auto run = [&](uint64_t at, e2e::FaultReport* report) {
      std::filesystem::remove(s.path(c.left_over));
      std::vector<std::string> env = e2e::injector_environment(s.path("run/tmp"), s.path("report.bin"));
      env.push_back("FAULT_PROGRAM=" + c.job);
      env.push_back("DOS_DRIVE_A=" + s.path("run/A"));
      env.push_back("TMPDIR=" + s.path("run/tmp"));
      e2e::add_fault(e2e::kFaultUnlink, at, "EIO", -1, &env);
      e2e::Result result = e2e::run(e2e::build_dir() + "/bin/" + c.job, c.args, s.path(c.from), "\n", env, kRunSeconds);
      *report = {};
      if (std::FILE* in = std::fopen(s.path("report.bin").c_str(), "rb")) {
        if (std::fread(report, sizeof *report, 1, in) != 1) *report = {};
        std::fclose(in);
      }
      return result;
    };
    e2e::FaultReport report{};
    e2e::Result clean = run(0, &report);
    ASSERT_EQ(clean.status, 0) << clean.out << clean.err;
    const uint64_t unlinks = report.calls[e2e::kFaultUnlink];
    ASSERT_GT(unlinks, 0u) << "the private folder holds files at the end";
    ASSERT_TRUE(fs::is_empty(s.path("run/tmp")));

    e2e::Result failed = run(unlinks, &report);
    EXPECT_EQ(failed.status, 1) << failed.out << failed.err;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(s.path("run/tmp"))) left.push_back(entry.path().string());
    ASSERT_EQ(left.size(), 1u) << failed.err;
    EXPECT_TRUE(
        contains(failed.err, c.job + ": the work folder " + left[0] + " could not be removed: Input/output error"))
        << failed.err;
    fs::remove_all(left[0]);
  }
}

}  // namespace
