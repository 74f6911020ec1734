/*
 * Runs the driver against a fake program and fake files and checks the order of calls, the exit
 * status, the halt prompts and the bells. Program routines and files write into one shared
 * journal, so a single list comparison shows how their calls interleave. A test fills the file
 * table, hangs hooks on chosen calls to set indicators, halt, throw or raise a signal, and scripts
 * the operator's keys. The table and the hooks must be in place before drive is called, because it
 * does not come back until the run has ended.
 */
#include "framework/cycle/driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include "framework/cycle/fake_program.h"
#include "framework/unwind.h"

namespace fw::cycle_test {
namespace {

using ::testing::ElementsAreArray;

// "TOTAL" stands for the four routines of the total-time step, "CYCLE" for
// the two output routines at the start of a cycle.
Journal expand(std::initializer_list<std::string> steps) {
  Journal out;
  for (const std::string& step : steps) {
    if (step == "TOTAL") {
      // A test whose total-time step is cut short cannot use the shorthand and names the single
      // routines, as in "total calcs", "TOTAL" for a step that halts in its first routine and is
      // then run again.
      out.insert(out.end(), {"total calcs", "last-record calcs", "total output", "last-record output"});
    } else if (step == "CYCLE") {
      out.insert(out.end(), {"heading output", "detail output"});
    } else {
      out.push_back(step);
    }
  }
  return out;
}

// Calls count from 1. A program without a primary file has no end of file to stop it, so most such
// runs here end through this hook: with call 3, the third detail calculations turn the last-record
// indicator on and the next cycle is the final one.
Hook set_last_record_at(int call) {
  return [call](fw::Run& run, int n) {
    if (n == call) run.set(ind::kLastRecord);
  };
}

// The code is a plain int so that a test can give a halt number such as 34 or 99 directly. The
// halt comes at exactly one call; when a skip makes the driver repeat the routine, the next call
// passes without halting.
Hook halt_at(int call, int code) {
  return [call, code](fw::Run& run, int n) {
    if (n == call) run.halt(static_cast<HaltCode>(code));
  };
}

// ---- The order of the steps.

struct OrderCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits or underscores.
  const char* name;
  bool primary;
  // Reaches the run only when primary is true, since the input file is otherwise left out of the
  // table.
  std::vector<std::string> records;
  int last_record_at_calc;  // programs without a primary file
  Journal expected;
};

class CycleOrder : public ::testing::TestWithParam<OrderCase> {};

// The total-time step is left out for the first record and runs for each later one and at the end
// of the file: r1, r2 and r3 give three of them, after reading r2, r3 and the end. An empty
// primary file still gets one, at its end, with no detail calculations before it.
TEST_P(CycleOrder, RunsTheStepsInOrder) {
  const OrderCase& c = GetParam();
  // The harness comes before the files because they keep a reference to its journal.
  Harness h;
  FakeFile input("INFILE1", h.journal, /*primary=*/true, c.records);
  FakeFile output("FILSEC1", h.journal);
  // The table holds plain pointers to files on the test's stack and its order is the order of
  // declaration, in which the driver opens and closes them.
  if (c.primary) h.program.table.push_back(&input);
  h.program.table.push_back(&output);
  // With no primary file this hook is the one thing that ends the run.
  if (!c.primary) h.program.hooks["detail calcs"] = set_last_record_at(c.last_record_at_calc);

  EXPECT_EQ(h.drive(), 0);
  // Flushes are logged here, so the exact match also proves that a run without halts flushes no
  // file by a separate call.
  EXPECT_THAT(h.journal, ElementsAreArray(c.expected));
  EXPECT_EQ(h.console.stdout_text(), "\r\n");
  EXPECT_TRUE(h.prompts().empty());
}

// GoogleTest finds this overload by the parameter's type and shows the case name in a failure
// message instead of a dump of the struct's bytes.
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Programs, CycleOrder,
    ::testing::Values(
        OrderCase{"EmptyPrimaryFile", true, {}, 0,
                  expand({"open INFILE1", "open FILSEC1", "first page output", "CYCLE", "read end INFILE1", "TOTAL",
                          "close INFILE1", "close FILSEC1"})},
        OrderCase{"OneRecord", true, {"r1"}, 0,
                  expand({"open INFILE1", "open FILSEC1", "first page output",                     //
                          "CYCLE", "read r1 INFILE1", "take in INFILE1 r1", "detail calcs",       //
                          "CYCLE", "read end INFILE1", "TOTAL", "close INFILE1", "close FILSEC1"})}, //
        OrderCase{"ThreeRecords", true, {"r1", "r2", "r3"}, 0,
                  expand({"open INFILE1", "open FILSEC1", "first page output",                            //
                          "CYCLE", "read r1 INFILE1", "take in INFILE1 r1", "detail calcs",              //
                          "CYCLE", "read r2 INFILE1", "TOTAL", "take in INFILE1 r2", "detail calcs",     //
                          "CYCLE", "read r3 INFILE1", "TOTAL", "take in INFILE1 r3", "detail calcs",     //
                          "CYCLE", "read end INFILE1", "TOTAL", "close INFILE1", "close FILSEC1"})},
        OrderCase{"NoPrimaryLastRecordAtOnce", false, {}, 1,
                  expand({"open FILSEC1", "first page output", "CYCLE", "detail calcs", "CYCLE", "TOTAL",
                          "close FILSEC1"})},
        OrderCase{"NoPrimaryThirdCalculation", false, {}, 3,
                  expand({"open FILSEC1", "first page output", "CYCLE", "detail calcs", "CYCLE", "detail calcs",
                          "CYCLE", "detail calcs", "CYCLE", "TOTAL", "close FILSEC1"})}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- Indicators and run state as the steps see them.

TEST(CycleIndicators, FollowTheCycle) {
  // Each snapshot is a routine's short name, one digit for each indicator in the order of the
  // loop, and "first" while the run is in its first cycle. That mark is already gone at the first
  // detail calculations, together with the first-page indicator.
  Harness h;
  FakeFile input("INFILE1", h.journal, true, {"r1", "r2"}, /*indicator=*/1);
  // The driver reads only primary files, so record "p" is never read. It is there to give the file
  // a record type, which puts indicator 2 among the record-identifying indicators that are cleared
  // in each cycle.
  FakeFile other("DVPARM", h.journal, false, {"p"}, /*indicator=*/2);
  h.program.table = {&input, &other};
  std::vector<std::string> seen;
  auto snapshot = [&](const char* where) {
    // The hook outlives the call that makes it, so the parameter is captured by value; a reference
    // to it would dangle. The list of snapshots belongs to the test and is captured by reference.
    return [&, where](fw::Run& run, int) {
      std::string s = where;
      for (int n : {1, 2, 0, ind::kControlLevel1, ind::kControlLevel1 + 8, ind::kLastRecord, ind::kHalt1,
                    ind::kHalt1 + 8, ind::kFirstPage, ind::kLevelZero, 50})
        s += run.on(n) ? '1' : '0';
      s += run.first_cycle() ? " first" : "";
      seen.push_back(s);
    };
  };
  h.program.hooks["first page output"] = snapshot("fp ");
  h.program.hooks["heading output"] = snapshot("ho ");
  h.program.hooks["total calcs"] = snapshot("tc ");
  h.program.hooks["detail calcs"] = [&](fw::Run& run, int n) {
    // The snapshot is taken before the changes below, so they first show in the following "ho"
    // line: 11100011011 has 1, 2, 0, H1, H9, level zero and 50 on.
    snapshot("dc ")(run, n);
    // Indicators the cycle clears at its step 3, and one it leaves alone.
    run.set(2);  // record-identifying indicator of a file read in the calculations
    run.set(0);
    // The range includes its last number: H9 shows as on in the next snapshot.
    run.set_range(ind::kHalt1, ind::kHalt1 + 8, true);
    // Belongs to no group that the cycle clears, so the last digit stays 1 from the second "ho"
    // line to the end of the run.
    run.set(50);
  };

  // In the last snapshot, tc 00011100011, indicator 1 is off because the end of the file brought
  // no new record, while L1, L9 and the last-record indicator are on together.
  EXPECT_EQ(h.drive(), 0);
  //                  indicators: 1 2 0 L1 L9 LR H1 H9 1P 100 50
  EXPECT_THAT(seen, ElementsAreArray({
                        "fp 00000000110 first",
                        "ho 00000000110 first",
                        "dc 10000000010",
                        "ho 11100011011",
                        "tc 10000000011",
                        "dc 10000000011",
                        "ho 11100011011",
                        "tc 00011100011",
                    }));
}

// ---- Start-up details and the exit status.

TEST(StartUp, StoresTheDateAndZeroesThePageCounters) {
  Harness h;
  // As a number the date has no leading zero; the program must see it as six characters, 070426.
  h.platform.date_mmddyy = 70426;
  // Starts at a value other than zero, so that the reset at start-up can be seen.
  h.program.page_counters[3] = Number<4>(17);
  std::string date_seen, counter_seen;
  // Both values are read in the first routine the driver calls, which proves they are in place
  // before any program code runs.
  h.program.hooks["first page output"] = [&](fw::Run& run, int) {
    date_seen = std::string(run.program().date.view());
    counter_seen = std::string(run.program().page_counters[3].view());
  };
  h.program.hooks["detail calcs"] = set_last_record_at(1);
  EXPECT_EQ(h.drive(), 0);
  EXPECT_EQ(date_seen, "070426");
  EXPECT_EQ(counter_seen, "0000");
}

TEST(StartUp, UsesTheSystemDateWhenNoneIsGiven) {
  Harness h;
  // A negative value stands for no date given.
  h.platform.date_mmddyy = -1;
  h.program.hooks["detail calcs"] = set_last_record_at(1);
  EXPECT_EQ(h.drive(), 0);
  const std::string date(h.program.date.view());
  // The true date changes from day to day, so only the ranges of the month, in characters 1 and 2,
  // and of the day, in characters 3 and 4, can be checked.
  const int month = std::stoi(date.substr(0, 2)), day = std::stoi(date.substr(2, 2));
  EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << date;
}

TEST(ExitStatus, IsTheReturnCodeModulo256) {
  Harness h;
  h.program.hooks["detail calcs"] = [](fw::Run& run, int) {
    // 300 modulo 256 is 44, the status expected below.
    run.program().return_code = Number<3>(300);
    run.set(ind::kLastRecord);
  };
  EXPECT_EQ(h.drive(), 44);
}

// ---- Halt choices in the cycle.

struct ChoiceCase {
  const char* name;
  // The operator's answers, queued before the run starts. An empty string leaves the halt with no
  // key to read, which counts as an abort.
  std::string keys;
  int status;
  Journal expected;
};

class HaltChoiceInCycle : public ::testing::TestWithParam<ChoiceCase> {};

// Halt 29 (all four choices) in the detail calculations of the second record.
TEST_P(HaltChoiceInCycle, ActsOnTheChoice) {
  const ChoiceCase& c = GetParam();
  Harness h;
  FakeFile input("INFILE1", h.journal, true, {"r1", "r2", "r3"});
  // A halt flushes the files before its prompt is shown. Those lines would only clutter the
  // expected journals.
  input.log_flushes = false;
  h.program.table = {&input};
  h.program.hooks["detail calcs"] = [&](fw::Run& run, int n) {
    // Other records pass through untouched, so the journal shows how the run goes on after the
    // halt at r2.
    if (n != 2) return;
    run.halt(HaltCode::kInvalidNumericData);
    // Reached only when the operator continues. For the other choices control leaves the hook from
    // inside the halt, so this entry is missing from their journals.
    h.journal.push_back("after halt");
  };
  h.keys(c.keys);
  EXPECT_EQ(h.drive(), c.status);
  // A controlled abort runs the two last-record routines but not the total ones before the files
  // are closed; a plain abort goes straight to the closing.
  EXPECT_THAT(h.journal, ElementsAreArray(c.expected));
}

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Choices, HaltChoiceInCycle,
    ::testing::Values(
        ChoiceCase{"Continue", "0", 0,
                   expand({"open INFILE1", "first page output",                                             //
                           "CYCLE", "read r1 INFILE1", "take in INFILE1 r1", "detail calcs",               //
                           "CYCLE", "read r2 INFILE1", "TOTAL", "take in INFILE1 r2", "detail calcs",      //
                           "after halt",                                                                    //
                           "CYCLE", "read r3 INFILE1", "TOTAL", "take in INFILE1 r3", "detail calcs",      //
                           "CYCLE", "read end INFILE1", "TOTAL", "close INFILE1"})},
        // Resumes at the clearing of indicators: no attention check and no
        // heading or detail output before the next record is read.
        ChoiceCase{"Skip", "1", 0,
                   expand({"open INFILE1", "first page output",                                             //
                           "CYCLE", "read r1 INFILE1", "take in INFILE1 r1", "detail calcs",               //
                           "CYCLE", "read r2 INFILE1", "TOTAL", "take in INFILE1 r2", "detail calcs",      //
                           "read r3 INFILE1", "TOTAL", "take in INFILE1 r3", "detail calcs",               //
                           "CYCLE", "read end INFILE1", "TOTAL", "close INFILE1"})},
        ChoiceCase{"ControlledAbort", "2", 4,
                   expand({"open INFILE1", "first page output",                                             //
                           "CYCLE", "read r1 INFILE1", "take in INFILE1 r1", "detail calcs",               //
                           "CYCLE", "read r2 INFILE1", "TOTAL", "take in INFILE1 r2", "detail calcs",      //
                           "last-record calcs", "last-record output", "close INFILE1"})},
        ChoiceCase{"Abort", "3", 4,
                   expand({"open INFILE1", "first page output",                                             //
                           "CYCLE", "read r1 INFILE1", "take in INFILE1 r1", "detail calcs",               //
                           "CYCLE", "read r2 INFILE1", "TOTAL", "take in INFILE1 r2", "detail calcs",      //
                           "close INFILE1"})},
        // Nobody at the keyboard: the run must not hang.
        ChoiceCase{"EndOfInputAborts", "", 4,
                   expand({"open INFILE1", "first page output",                                             //
                           "CYCLE", "read r1 INFILE1", "take in INFILE1 r1", "detail calcs",               //
                           "CYCLE", "read r2 INFILE1", "TOTAL", "take in INFILE1 r2", "detail calcs",      //
                           "close INFILE1"})}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(HaltInCycle, SkipDuringTakeInOfTheFirstRecordReadsTheNextOne) {
  Harness h;
  FakeFile input("INFILE1", h.journal, true, {"r1", "r2"});
  input.log_flushes = false;
  // Replaces the routine that the fake file installed, so the entries here carry the record
  // without the file name.
  input.record_types[0].take_in = [&](fw::Run& run, const char* record) {
    h.journal.push_back(std::string("take in ") + record);
    // Making one side a std::string compares the characters; two char pointers would be compared
    // by address.
    if (record == std::string("r1")) run.halt(HaltCode::kInvalidNumericData);
  };
  h.program.table = {&input};
  h.keys("1");
  EXPECT_EQ(h.drive(), 0);
  // The skipped r1 never reached its detail calculations, so r2 still counts as the first record
  // and no total-time step comes before it.
  EXPECT_THAT(h.journal, ElementsAreArray(expand({"open INFILE1", "first page output",              //
                                                  "CYCLE", "read r1 INFILE1", "take in r1",         //
                                                  "read r2 INFILE1", "take in r2", "detail calcs",  //
                                                  "CYCLE", "read end INFILE1", "TOTAL", "close INFILE1"})));
  EXPECT_THAT(h.prompts(),
              ElementsAreArray({"24|          HALT EXIT #: 29    SPEC : I  LINE : 0000",
                                "25|          0 - CONTINUE   1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT"}));
}

TEST(HaltInCycle, UnidentifiedRecordHalts50AndSkipReadsOn) {
  Harness h;
  FakeFile input("INFILE1", h.journal, true, {"1a", "2b", "1c"}, 1);
  input.log_flushes = false;
  // Position 1 is the first character of the record: "1a" and "1c" pass, while "2b" matches no
  // type and makes the file halt with its own name.
  input.record_types[0].tests = {IdTest{1, IdKind::kCharEqual, '1'}};
  h.program.table = {&input};
  h.keys("01");  // 0 is not offered by halt 50
  EXPECT_EQ(h.drive(), 0);
  EXPECT_THAT(h.journal, ElementsAreArray(expand({"open INFILE1", "first page output",                               //
                                                  "CYCLE", "read 1a INFILE1", "take in INFILE1 1a", "detail calcs",  //
                                                  "CYCLE", "read 2b INFILE1",                                        //
                                                  "read 1c INFILE1", "TOTAL", "take in INFILE1 1c", "detail calcs",  //
                                                  "CYCLE", "read end INFILE1", "TOTAL", "close INFILE1"})));
  EXPECT_THAT(h.prompts(), ElementsAreArray({"24|          HALT EXIT #: 50    FILE NAME: INFILE1",
                                             "25|          1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT"}));
  // The one bell is for the refused 0; the 1 after it is taken as the skip.
  EXPECT_EQ(h.console.bells(), 1);
}

TEST(HaltInCycle, SkipInTheLastTotalTimeStepRunsItAgain) {
  Harness h;
  h.program.hooks["detail calcs"] = set_last_record_at(1);
  // Halts at the first call only. A halt on the repeated step would find no key left and abort the
  // run with status 4.
  h.program.hooks["total calcs"] = halt_at(1, 99);
  h.keys("1");
  EXPECT_EQ(h.drive(), 0);
  // Resuming at the clearing of indicators finds the last-record indicator
  // on and goes to the total-time step once more.
  EXPECT_THAT(h.journal, ElementsAreArray(
                             expand({"first page output", "CYCLE", "detail calcs", "CYCLE", "total calcs", "TOTAL"})));
}

// ---- Halts while opening and closing files.

struct OpeningCase {
  const char* name;
  std::string keys;
  Journal expected;
  // Keys refused before the halt ends: "013" gives two, for 0 and 1, and "12" gives one.
  int bells;
};

class HaltWhileOpening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(HaltWhileOpening, ClosesTheFilesOpenedSoFar) {
  const OpeningCase& c = GetParam();
  Harness h;
  FakeFile a("DVPARM", h.journal), b("INFILE1", h.journal, true, {"r1"}), d("FILSEC1", h.journal);
  // A halt flushes every file of the table, even FILSEC1, which is not open yet.
  for (FakeFile* f : {&a, &b, &d}) f->log_flushes = false;
  // The fake file writes its journal entry before it runs the hook, so "open INFILE1" appears
  // although the open never returns. A file is closed only if its open returned, so INFILE1 gets
  // no close, and FILSEC1 is neither opened nor closed.
  b.hooks["open"] = [&](fw::Run& run, int) { run.halt(HaltCode::kOpenError, &b); };
  h.program.table = {&a, &b, &d};
  h.keys(c.keys);
  EXPECT_EQ(h.drive(), 4);
  EXPECT_THAT(h.journal, ElementsAreArray(c.expected));
  EXPECT_EQ(h.console.bells(), c.bells);
  EXPECT_THAT(h.prompts(), ElementsAreArray({"24|          HALT EXIT #: 31    FILE NAME: INFILE1",
                                             "25|          2 - CONTROLLED ABORT  3 - ABORT"}));
}

void PrintTo(const OpeningCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Choices, HaltWhileOpening,
    ::testing::Values(
        // Only the two ways of ending are offered: 0 and 1 ring the bell.
        OpeningCase{"Abort", "013", {"open DVPARM", "open INFILE1", "close DVPARM"}, 2},
        OpeningCase{"ControlledAbort", "12",
                    {"open DVPARM", "open INFILE1", "last-record calcs", "last-record output", "close DVPARM"}, 1},
        OpeningCase{"EndOfInput", "0x", {"open DVPARM", "open INFILE1", "close DVPARM"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct ClosingCase {
  const char* name;
  std::string keys;
  int status;
};

class HaltWhileClosing : public ::testing::TestWithParam<ClosingCase> {};

// A write error while the first file's last records go out must not keep
// the others open.
TEST_P(HaltWhileClosing, ClosesTheOtherFiles) {
  const ClosingCase& c = GetParam();
  Harness h;
  FakeFile a("FILSEC1", h.journal), b("FILSEC2", h.journal);
  a.log_flushes = b.log_flushes = false;
  // The halt comes after "close FILSEC1" is journaled, and the file must not be closed a second
  // time.
  a.hooks["close"] = [&](fw::Run& run, int) { run.halt(HaltCode::kWriteError, &a); };
  h.program.table = {&a, &b};
  h.program.hooks["detail calcs"] = set_last_record_at(1);
  h.keys(c.keys);
  EXPECT_EQ(h.drive(), c.status);
  // One journal serves all four choices: a controlled abort at this point does not run the
  // last-record routines again, and only the exit status tells the choices apart.
  EXPECT_THAT(h.journal,
              ElementsAreArray(expand({"open FILSEC1", "open FILSEC2", "first page output", "CYCLE", "detail calcs",
                                       "CYCLE", "TOTAL", "close FILSEC1", "close FILSEC2"})));
}

void PrintTo(const ClosingCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Choices, HaltWhileClosing,
                         ::testing::Values(ClosingCase{"Continue", "0", 0}, ClosingCase{"Skip", "1", 0},
                                           ClosingCase{"ControlledAbort", "2", 4}, ClosingCase{"Abort", "3", 4}),
                         [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- The attention key.

TEST(Attention, TwoPressesBeforeTheCycleStartGiveOneHalt) {
  Harness h;
  h.program.hooks["detail calcs"] = [&](fw::Run& run, int n) {
    // Queued during the first calculations, both presses are waiting when the next cycle starts,
    // with the answer 0 behind them.
    if (n == 1) {
      h.console.push(Key{KeyCode::kAttention});
      h.console.push(Key{KeyCode::kAttention});
      h.keys("0");
    }
    if (n == 2) run.set(ind::kLastRecord);
  };
  EXPECT_EQ(h.drive(), 0);
  EXPECT_THAT(h.prompts(),
              ElementsAreArray({"24|          HALT EXIT #: 99",
                                "25|          0 - CONTINUE   1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT"}));
  // The second press was used up with the first; left in the queue it could cause another halt
  // later.
  EXPECT_EQ(h.console.keys_left(), 0u);
  EXPECT_THAT(h.journal, ElementsAreArray(expand({"first page output", "CYCLE", "detail calcs", "CYCLE", "detail calcs",
                                                  "CYCLE", "TOTAL"})));
}

TEST(Attention, SkipAtTheCycleStartLeavesOutTheOutputRoutines) {
  Harness h;
  h.program.hooks["detail calcs"] = [&](fw::Run& run, int n) {
    if (n == 1) {
      h.console.press_attention();
      h.keys("1");
    }
    if (n == 2) run.set(ind::kLastRecord);
  };
  EXPECT_EQ(h.drive(), 0);
  // The two detail calculations stand side by side: the halt comes before the heading and detail
  // output, and the skip passes over both.
  EXPECT_THAT(h.journal, ElementsAreArray(
                             expand({"first page output", "CYCLE", "detail calcs", "detail calcs", "CYCLE", "TOTAL"})));
}

// ---- Signals and cancelled device errors.

TEST(Signal, AtTheCycleStartFlushesClosesAndEndsWithStatus4) {
  Harness h;
  FakeFile a("FILSEC1", h.journal), b("FILSEC2", h.journal);
  h.program.table = {&a, &b};
  // Nothing turns the last-record indicator on, so the signal alone ends the run. The calculations
  // finish first, and the driver acts on it before the next heading output.
  h.program.hooks["detail calcs"] = [&](fw::Run&, int) { h.console.raise_signal(SIGTERM); };
  EXPECT_EQ(h.drive(), 4);
  // Flushes stay logged here to show that each file is flushed and closed before the next one is
  // touched.
  EXPECT_THAT(h.journal,
              ElementsAreArray(expand({"open FILSEC1", "open FILSEC2", "first page output", "CYCLE", "detail calcs",
                                       "flush FILSEC1", "close FILSEC1", "flush FILSEC2", "close FILSEC2"})));
}

TEST(Signal, HaltsWhileEndingDoNotWaitAndStopNothing) {
  Harness h;
  FakeFile a("FILSEC1", h.journal), b("FILSEC2", h.journal);
  a.log_flushes = b.log_flushes = false;  // the halts flush too
  a.hooks["flush"] = [&](fw::Run& run, int) { run.halt(HaltCode::kWriteError, &a); };
  a.hooks["close"] = [&](fw::Run& run, int) { run.halt(HaltCode::kWriteError, &a); };
  h.program.table = {&a, &b};
  h.program.hooks["detail calcs"] = [&](fw::Run&, int) { h.console.raise_signal(SIGINT); };
  h.keys("0000");
  EXPECT_EQ(h.drive(), 4);
  // All four keys are still there: the halts raised while ending show their prompts but read no
  // answer, and FILSEC2 is closed all the same.
  EXPECT_EQ(h.console.keys_left(), 4u);
  EXPECT_FALSE(h.prompts().empty());
  EXPECT_THAT(h.journal, ElementsAreArray(expand({"open FILSEC1", "open FILSEC2", "first page output", "CYCLE",
                                                  "detail calcs", "close FILSEC1", "close FILSEC2"})));
}

TEST(Signal, WhileWaitingAtAHaltEndsTheRun) {
  Harness h;
  FakeFile a("FILSEC1", h.journal);
  a.log_flushes = false;
  h.program.table = {&a};
  h.program.hooks["detail calcs"] = halt_at(1, 34);
  // The signal arrives while the halt waits for a key, in place of the end of input.
  h.console.raise_signal_when_keys_run_out(SIGHUP);
  EXPECT_EQ(h.drive(), 4);
  EXPECT_THAT(h.journal, ElementsAreArray(
                             expand({"open FILSEC1", "first page output", "CYCLE", "detail calcs", "close FILSEC1"})));
  // Stops the test here when the log is empty, since back() on an empty container is undefined.
  // The last entry shows that the prompt is cleared before the run ends.
  ASSERT_FALSE(h.console.log().empty());
  EXPECT_EQ(h.console.log().back(), "<clear prompt>");
}

// No closing steps, no halt waits: each file is given up as a signal gives
// it up (for a record file: written out, cut back to whole records).
TEST(CancelledDeviceError, EndsAtOnceGivingUpEveryFile) {
  Harness h;
  FakeFile a("FILSEC1", h.journal), b("FILSEC2", h.journal);
  a.log_flushes = b.log_flushes = false;
  // The halt raised by this close is swallowed while the file is given up, so the key queued below
  // stays unread.
  b.hooks["close"] = [&](fw::Run& run, int) { run.halt(HaltCode::kWriteError, &b); };
  h.program.table = {&a, &b};
  // Thrown straight from the routine, as a cancelled device error would unwind through it.
  h.program.hooks["detail calcs"] = [](fw::Run&, int) { throw CancelRun{}; };
  h.keys("0");
  EXPECT_EQ(h.drive(), 4);
  EXPECT_EQ(h.console.keys_left(), 1u);
  EXPECT_THAT(h.journal, ElementsAreArray(expand({"open FILSEC1", "open FILSEC2", "first page output", "CYCLE",
                                                  "detail calcs", "close FILSEC1", "close FILSEC2"})));
}

// A fault of the program itself leaves through the driver, its files given
// up on the way.
TEST(ProgramFault, GivesUpEveryFileOnTheWayOut) {
  Harness h;
  FakeFile a("FILSEC1", h.journal);
  a.log_flushes = false;
  h.program.table = {&a};
  h.program.hooks["detail calcs"] = [](fw::Run&, int) { throw std::runtime_error("fault"); };
  // The exception must reach the caller with its type unchanged instead of being turned into an
  // exit status. The journal belongs to the harness and can still be read afterwards.
  EXPECT_THROW(h.drive(), std::runtime_error);
  EXPECT_THAT(h.journal, ElementsAreArray(
                             expand({"open FILSEC1", "first page output", "CYCLE", "detail calcs", "close FILSEC1"})));
}

}  // namespace
}  // namespace fw::cycle_test
