/*
 * Checks how a run reacts to bad data, using a scripted console in place of an operator. A test
 * queues its keys first, since the halt reads them while the operation is still running, then
 * inspects the console log and what the field, array or indicators hold afterwards. The later
 * tests drive a fake file through read, identify and take in, in that order, and check its names
 * and indicator list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/cycle/fake_program.h"
#include "framework/unwind.h"

namespace fw::cycle_test {
namespace {

// The field operations that halt: the pure operation's outcome becomes the
// halt, and after "0 - CONTINUE" the field is as the halt code promises.
class HaltingOps : public ::testing::Test {
 protected:
  HaltingOps() : run(h.program, h.platform) {}
  // The halt code shown, or 0 when none.
  int halt_shown() const {
    // The code stands at offset 26 of the row 24 entry, after the row mark, ten blanks and "HALT
    // EXIT #: ". The first such entry counts, so a test that expects a second halt cannot use
    // this.
    for (const std::string& entry : h.console.log())
      if (entry.starts_with("24|")) return std::stoi(entry.substr(26, 2));
    return 0;
  }
  // The reason line of the last halt.
  std::string reason() const { return h.console.reasons().empty() ? "" : h.console.reasons().back(); }
  // The harness is declared before the run because members are constructed in that order and the
  // run is built from the harness's program and platform.
  Harness h;
  fw::Run run;
};

// The blank between digits makes "12 3" invalid, while leading blanks are accepted in the valid
// case further down.
TEST_F(HaltingOps, InvalidNumericHalts29AndLeavesTheFieldAfterContinue) {
  Number<9> field(4711);
  h.keys("0");
  run.statement('I', 7);
  run.take_in_numeric("12 3", 1, 4, field);
  EXPECT_EQ(halt_shown(), 29);
  EXPECT_EQ(reason(), "Field input, statement 0007: the data for a numeric field is not a number");
  EXPECT_EQ(field.view(), "000004711");
}

// Key 1 is the skip choice, so the call ends in an exception and the old value must survive that
// as well.
TEST_F(HaltingOps, InvalidNumericSkipUnwinds) {
  Number<9> field(4711);
  h.keys("1");
  EXPECT_THROW(run.take_in_numeric("12X      ", 1, 9, field), SkipCycle);
  EXPECT_EQ(field.view(), "000004711");
}

// No key is queued, as nothing should wait for one. The four leading blanks become zeros.
TEST_F(HaltingOps, ValidNumericDoesNotHalt) {
  Number<9> field;
  run.take_in_numeric("    12345", 1, 9, field);
  EXPECT_EQ(halt_shown(), 0);
  EXPECT_EQ(field.view(), "000012345");
}

// The result starts at 777, so the zeros found afterwards must have been stored after the halt
// returned.
TEST_F(HaltingOps, DivisionByZeroHalts13AndZeroesTheResult) {
  Number<5> a(100), zero, result(777);
  h.keys("0");
  run.statement('C', 300);
  EXPECT_EQ(run.divide(a, zero, result), Sign::kZero);
  EXPECT_EQ(halt_shown(), 13);
  EXPECT_EQ(reason(), "Calculations, statement 0300: a division by zero");
  EXPECT_EQ(result.view(), "00000");
}

TEST_F(HaltingOps, DivisionThatWorksDoesNotHalt) {
  Number<5> a(100), b(4), result;
  EXPECT_EQ(run.divide(a, b, result), Sign::kPositive);
  EXPECT_EQ(halt_shown(), 0);
  EXPECT_EQ(result.view(), "00025");
}

TEST_F(HaltingOps, IndexOutOfRangeHalts14AndUsesElementOne) {
  Array<3, 2> array;
  // Starting at element 2 proves that the call itself moved the current index to 1.
  array.set_current(2);
  Number<2> index(4);
  h.keys("0");
  run.statement('C', 40);
  FieldRef element = run.select_element(array, index);
  EXPECT_EQ(halt_shown(), 14);
  EXPECT_EQ(reason(), "Calculations, statement 0040: an array index is outside the array");
  EXPECT_EQ(array.current_index(), 1);
  EXPECT_EQ(element.data(), array.data());
}

// Six characters are offered to two elements of two, which hold four. Row 25 shows that this halt
// allows just 0 and 3. No statement was set, so the reason line has no step or statement in front.
TEST_F(HaltingOps, TooMuchArrayDataHalts17) {
  Array<2, 2> array;
  h.keys("0");
  run.take_in_array("AABBCC", 1, 6, array);
  EXPECT_EQ(halt_shown(), 17);
  EXPECT_EQ(reason(), "A record holds more data than its array has elements");
  EXPECT_EQ(h.prompts()[1], "25|          0 - CONTINUE   3 - ABORT");
}

TEST_F(HaltingOps, LookUpSetsTheEqualIndicatorWhenFound) {
  Array<2, 2, 0> array;
  Number<2> one(1), ninety_nine(99), fifty(50);
  // Element 1 is made current first, so the 2 expected after the look up can come only from the
  // match. The values are placed at positions 1 and 3, counted from 1, two digits each.
  run.select_element(array, one);
  place(array.data(), 1, one);
  place(array.data(), 3, ninety_nine);
  EXPECT_TRUE(run.look_up(ninety_nine, array, 31));
  EXPECT_TRUE(run.on(31));
  EXPECT_EQ(array.current_index(), 2);
  // The indicator must be set off by hand here, because a look up that finds nothing does not
  // touch it and the old match would still show.
  run.set_off(31);
  EXPECT_FALSE(run.look_up(fifty, array, 31));
  EXPECT_FALSE(run.on(31));
}

// ---- Record identification of a file.

TEST(FileIdentification, SelectsTheFirstTypeThatHoldsAndSetsItsIndicator) {
  // The record "1X" fails the first type's test for '2' and meets the second's for '1'. The third
  // type tests nothing, but it stands after the match, so its indicator stays off and its routine
  // does not run.
  Harness h;
  FakeFile file("SYSDIV2", h.journal, true, {"1X"});
  std::string taken;
  file.record_types = {
      RecordType{{IdTest{1, IdKind::kCharEqual, '2'}}, 5, [&](fw::Run&, const char*) { taken = "type 5"; }},
      RecordType{{IdTest{1, IdKind::kCharEqual, '1'}}, 6, [&](fw::Run&, const char*) { taken = "type 6"; }},
      RecordType{{}, 7, [&](fw::Run&, const char*) { taken = "type 7"; }},
  };
  // The table must be filled before the run is built, since the run copies the file list in its
  // constructor.
  h.program.table = {&file};
  fw::Run run(h.program, h.platform);
  file.read_next_primary(run);
  file.identify(run);
  file.take_in(run);
  EXPECT_FALSE(run.on(5));
  EXPECT_TRUE(run.on(6));
  EXPECT_FALSE(run.on(7));
  EXPECT_EQ(taken, "type 6");
}

// The blank record fails the one test there is. The skip choice then unwinds out of the
// identification, and indicator 5 is never set.
TEST(FileIdentification, NoTypeHoldingHalts50ForTheFile) {
  Harness h;
  FakeFile file("SYSDIV2", h.journal, true, {" "});
  file.record_types = {RecordType{{IdTest{1, IdKind::kCharEqual, '1'}}, 5, {}}};
  h.program.table = {&file};
  fw::Run run(h.program, h.platform);
  file.read_next_primary(run);
  h.keys("1");
  EXPECT_THROW(file.identify(run), SkipCycle);
  EXPECT_EQ(h.prompts()[0], "24|          HALT EXIT #: 50    FILE NAME: SYSDIV2");
  EXPECT_EQ(h.console.reasons()[0], "SYSDIV2: the record read is of no record type the program knows");
  EXPECT_FALSE(run.on(5));
}

// An empty type list is different from a list without a match: it raises no halt 50.
TEST(FileIdentification, AFileWithoutRecordTypesTakesNothingIn) {
  Harness h;
  FakeFile file("DVPARM", h.journal, true, {"x"});
  file.record_types.clear();
  h.program.table = {&file};
  fw::Run run(h.program, h.platform);
  file.read_next_primary(run);
  file.identify(run);
  file.take_in(run);
  EXPECT_TRUE(h.prompts().empty());
}

// A short name is filled with blanks to eight characters and a longer one is cut there: the eleven
// of TOOLONGNAME become TOOLONGN.
TEST(FileNames, ArePaddedToEightAndTrimmedForAssignments) {
  Journal journal;
  FakeFile file("DVPARM", journal);
  EXPECT_EQ(file.name8(), "DVPARM  ");
  EXPECT_EQ(file.name(), "DVPARM");
  FakeFile longer("TOOLONGNAME", journal);
  EXPECT_EQ(longer.name8(), "TOOLONGN");
}

// The added types carry 2, a repeated 1 and 0; the repeat is dropped and 0, which stands for no
// indicator, is left out.
TEST(FileNames, RecordIndicatorsAreListedOnce) {
  Journal journal;
  FakeFile file("INFILE1", journal, true, {}, 1);
  file.record_types.push_back(RecordType{{}, 2, {}});
  file.record_types.push_back(RecordType{{}, 1, {}});
  file.record_types.push_back(RecordType{{}, 0, {}});
  EXPECT_EQ(file.record_indicators(), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace fw::cycle_test
