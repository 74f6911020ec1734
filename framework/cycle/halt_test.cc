/*
 * Checks halts at two levels. The table, the reason and answer lines and the row widths are tested
 * by calling the functions of halt.h directly. The prompting is tested through fw::Run, with a
 * Harness that supplies scripted keys and records what the console shows, and FakeFile objects
 * that write their calls to the harness's journal. Each of those tests sets up its files and keys
 * before it halts, then compares the recorded log, bells or journal with the expected one.
 */
#include "framework/cycle/halt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/cycle/fake_program.h"
#include "framework/unwind.h"

namespace fw::cycle_test {
namespace {

using ::testing::ElementsAre;

// What the halt did: "continue", "skip", "controlled abort" or "abort".
std::string outcome_of(fw::Run& run, int code, const File* file) {
  // Run::halt reports "continue" by returning and the other choices by throwing. The cast lets a
  // case pass a number that HaltCode does not name, such as 5. An exception of another type is not
  // caught and fails the test.
  try {
    run.halt(static_cast<HaltCode>(code), file);
    return "continue";
  } catch (const SkipCycle&) {
    return "skip";
  } catch (const AbortRun& abort) {
    return abort.controlled ? "controlled abort" : "abort";
  }
}

// Log lines as the console records them: the row number, a bar, then the row. The expected text
// ends at its last letter, without the blanks that fill a row to 80 columns.
constexpr const char* kAll = "25|          0 - CONTINUE   1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT";
constexpr const char* kEnding = "25|          2 - CONTROLLED ABORT  3 - ABORT";

// One halt and its expected display. The keys are typed in order: each refused key costs one bell
// and the first allowed one ends the prompt. With "0123" on halt 31, 0 and 1 ring, 2 is taken and
// 3 plays no part, so bells is 2 and the outcome "controlled abort". When the keys run out without
// an allowed one, as with "9" on halt 99, the expected outcome is "abort".
struct HaltCase {
  int code;
  bool with_file;
  char step;
  int statement;
  std::string keys;
  std::string row24;
  std::string row25;
  int bells;
  std::string outcome;
};

class HaltDisplay : public ::testing::TestWithParam<HaltCase> {};

TEST_P(HaltDisplay, ShowsTheRowsAndTakesOnlyAnAllowedChoice) {
  const HaltCase& c = GetParam();
  Harness h;
  FakeFile file("INFILE1", h.journal);
  fw::Run run(h.program, h.platform);
  // Sets the step and statement before the halt, since statement halts show them. With 'C' and
  // 300, halt 13 must show "SPEC : C  LINE : 0300".
  run.statement(c.step, c.statement);
  h.keys(c.keys);
  EXPECT_EQ(outcome_of(run, c.code, c.with_file ? &file : nullptr), c.outcome);
  // Row 24 must be logged first and row 25 second, and the last entry must clear the prompt
  // whichever way the halt ended, by return or by exception.
  EXPECT_THAT(h.console.log().front(), c.row24);
  EXPECT_EQ(h.console.log()[1], c.row25);
  EXPECT_EQ(h.console.bells(), c.bells);
  EXPECT_EQ(h.console.log().back(), "<clear prompt>");
}

// GoogleTest finds this overload through the type's namespace and uses it to describe a failing
// case; without it the parameter would be printed as raw bytes.
void PrintTo(const HaltCase& c, std::ostream* out) {
  *out << "halt " << c.code << (c.with_file ? " of a file" : "") << " at step '" << c.step << "', keys "
       << ::testing::PrintToString(c.keys);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codes, HaltDisplay,
    ::testing::Values(
        // File halts name the file, blank-padded to eight characters.
        HaltCase{31, true, 'C', 5, "0123", "24|          HALT EXIT #: 31    FILE NAME: INFILE1", kEnding, 2,
                 "controlled abort"},
        HaltCase{38, true, ' ', 0, "3", "24|          HALT EXIT #: 38    FILE NAME: INFILE1", kEnding, 0, "abort"},
        HaltCase{34, true, 'O', 0, "0", "24|          HALT EXIT #: 34    FILE NAME: INFILE1", kAll, 0, "continue"},
        HaltCase{81, false, 'I', 0, "1", "24|          HALT EXIT #: 81", kAll, 0, "skip"},
        HaltCase{50, true, 'I', 0, "0 1", "24|          HALT EXIT #: 50    FILE NAME: INFILE1",
                 "25|          1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT", 2, "skip"},
        HaltCase{82, true, 'I', 0, "01", "24|          HALT EXIT #: 82    FILE NAME: INFILE1",
                 "25|          1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT", 1, "skip"},
        // Statement halts show the step letter and four digits of the statement.
        HaltCase{13, true, 'C', 300, "0", "24|          HALT EXIT #: 13    SPEC : C  LINE : 0300", kAll, 0, "continue"},
        HaltCase{29, false, 'I', 7, "2", "24|          HALT EXIT #: 29    SPEC : I  LINE : 0007", kAll, 0,
                 "controlled abort"},
        HaltCase{12, false, 'C', 12345, "3", "24|          HALT EXIT #: 12    SPEC : C  LINE : 2345", kAll, 0, "abort"},
        // Plain halts add nothing, even when a file is at hand.
        HaltCase{17, true, 'C', 300, "12x0", "24|          HALT EXIT #: 17", "25|          0 - CONTINUE   3 - ABORT", 3,
                 "continue"},
        HaltCase{28, true, 'C', 1, "1", "24|          HALT EXIT #: 28", kAll, 0, "skip"},
        HaltCase{99, false, 'C', 1, "9", "24|          HALT EXIT #: 99", kAll, 1, "abort"},
        // A code below 10 keeps its leading zero.
        HaltCase{5, false, 'C', 1, "", "24|          HALT EXIT #: 05", kAll, 0, "abort"}));
// clang-format on

TEST(HaltTable, ListsEveryCodeTheSuiteRaises) {
  // The choices are written as ascending digits, so "03" stands for the mask 0b1001 and "123" for
  // 0b1110. A change to a mask or kind in the table has to be repeated here.
  struct Entry {
    int code;
    HaltKind kind;
    const char* choices;
  };
  // clang-format off
  const Entry expected[] = {
      {12, HaltKind::kStatement, "0123"}, {13, HaltKind::kStatement, "0123"}, {14, HaltKind::kStatement, "0123"},
      {17, HaltKind::kPlain, "03"},       {18, HaltKind::kFile, "0123"},      {28, HaltKind::kPlain, "0123"},
      {29, HaltKind::kStatement, "0123"}, {30, HaltKind::kFile, "0123"},      {31, HaltKind::kFile, "23"},
      {32, HaltKind::kFile, "23"},        {33, HaltKind::kFile, "23"},        {34, HaltKind::kFile, "0123"},
      {36, HaltKind::kFile, "23"},        {37, HaltKind::kFile, "23"},        {38, HaltKind::kFile, "23"},
      {41, HaltKind::kFile, "23"},        {42, HaltKind::kFile, "23"},        {43, HaltKind::kFile, "23"},
      {44, HaltKind::kFile, "0123"},      {50, HaltKind::kFile, "123"},       {81, HaltKind::kFile, "0123"},
      {82, HaltKind::kFile, "123"},       {99, HaltKind::kPlain, "0123"},
  };
  // clang-format on
  for (const Entry& e : expected) {
    const HaltInfo& info = halt_info(static_cast<HaltCode>(e.code));
    // Catches a code dropped from the table: halt_info would then return its fallback entry, whose
    // number is 0.
    EXPECT_EQ(halt_number(info.code), e.code);
    EXPECT_EQ(info.kind, e.kind) << e.code;
    std::string choices;
    // Rebuilds the digit string through allows(), so the test covers the shift in that function as
    // well as the stored mask.
    for (int choice = 0; choice <= 3; ++choice)
      if (info.allows(choice)) choices += static_cast<char>('0' + choice);
    EXPECT_EQ(choices, e.choices) << e.code;
  }
}

// The reason line puts the raiser's detail into the table's words.
TEST(HaltReasonLine, SaysWhatFailedOnWhichFileAndWhy) {
  // The detail is given in member order: host path, error text, count, record length. An empty {}
  // leaves count at -1, which selects the wording without figures, as in the second kShortRecord
  // case.
  struct Case {
    HaltCode code;
    const char* file;
    HaltDetail detail;
    const char* line;
  };
  // clang-format off
  const Case cases[] = {
      {HaltCode::kWriteError, "FILSEC1 ", {"/media/a/FILSEC1.DAT", "No space left on device"},
       "FILSEC1 is /media/a/FILSEC1.DAT: a record cannot be written to it: No space left on device"},
      {HaltCode::kShortRecord, "INFILE1", {"/home/op/BIG5M.DAT", "", 320, 512},
       "INFILE1 is /home/op/BIG5M.DAT: its last 320 bytes are not a whole 512-byte record and are not written"},
      // Without its figures the words do without them.
      {HaltCode::kShortRecord, "INFILE1", {}, "INFILE1: its last bytes are not a whole record and are not written"},
      {HaltCode::kRecordNotFound, "DVPARM", {"/x/DVPARM.DAT", "", 1},
       "DVPARM is /x/DVPARM.DAT: it has no record 1, and the read names no not-found indicator"},
      // The format file's path belongs to the reason, not to the display file.
      {HaltCode::kFormatFileUnusable, "SYSDIV2 ", {"./SYSDIV2.FMT", "line 14: unknown field option \"revers\""},
       "SYSDIV2: its format file ./SYSDIV2.FMT cannot be used: line 14: unknown field option \"revers\""},
      {HaltCode::kFormatFileNotFound, "SYSCMB2 ", {},
       "SYSCMB2: its format file SYSCMB2.FMT is not in the current directory, in a directory of PATH or "
       "among the shipped format files"},
      // Statement halts name the step and the statement, plain halts start the line.
      {HaltCode::kDivisionByZero, "INFILE1", {}, "Calculations, statement 0300: a division by zero"},
      {HaltCode::kAttention, "", {}, "The attention key (F1) was pressed"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const HaltInfo& info = halt_info(c.code);
    // Every case passes step 'C' and statement 300, but they show up in the division by zero line
    // alone; the file and plain cases prove that they are left out there.
    EXPECT_EQ(halt_reason_line(info, c.file, 'C', 300, c.detail), c.line) << halt_number(c.code);
  }
  // Goes through all numbers of two digits, so an entry added to the table later is covered
  // without a change here. Unlisted codes come back with number 0 and are passed over; for code 0
  // itself the fallback entry matches and its reason is checked.
  for (int code = 0; code < 100; ++code) {
    const HaltInfo& info = halt_info(static_cast<HaltCode>(code));
    if (halt_number(info.code) == code) {
      EXPECT_FALSE(info.reason.empty()) << code;
    }
  }
}

TEST(HaltAnswerLine, NamesTheHaltTheFileAndTheChoice) {
  // The blank at the end of "INFILE1 " must not reach the line, and neither must the blanks after
  // the choice text.
  EXPECT_EQ(halt_answer_line(halt_info(HaltCode::kShortRecord), "INFILE1 ", kContinue),
            "halt 81 on INFILE1 answered 0 - CONTINUE");
  EXPECT_EQ(halt_answer_line(halt_info(HaltCode::kAttention), "", kControlledAbort),
            "halt 99 answered 2 - CONTROLLED ABORT");
  EXPECT_EQ(halt_unanswered_line(halt_info(HaltCode::kWriteError), "FILSEC1 "),
            "halt 34 on FILSEC1 not answered: the run was ended by a signal");
  EXPECT_EQ(critical_error_reason_line("FILSEC1 ", {"/media/a/FILSEC1.DAT", "Read-only file system"}),
            "FILSEC1 is /media/a/FILSEC1.DAT: its device failed: Read-only file system");
}

// Ten blanks and the 13 characters of "HALT EXIT #: " make the 23 compared here, so the halt
// number starts at column 24.
TEST(HaltRows, AreEightyColumnsWide) {
  const HaltInfo& info = halt_info(HaltCode::kOpenError);
  EXPECT_EQ(halt_row24(info, "DVPARM  ", 'C', 1).size(), 80u);
  EXPECT_EQ(halt_row25(info).size(), 80u);
  EXPECT_EQ(halt_row24(info, "DVPARM  ", 'C', 1).substr(0, 23), "          HALT EXIT #: ");
}

TEST(Halt, FlushesEveryFileBeforeShowingItself) {
  Harness h;
  FakeFile a("FILSEC1", h.journal), b("FILSEC2", h.journal);
  std::vector<size_t> shown_before_flush;
  // Each hook notes how many lines the console has logged when its file is flushed. Two zeros at
  // the end prove that both flushes came before the first line of the prompt, which the journal
  // alone could not show.
  for (FakeFile* f : {&a, &b})
    f->hooks["flush"] = [&](fw::Run&, int) { shown_before_flush.push_back(h.console.log().size()); };
  // The run is given its files through the program's table, and the journal must list the flushes
  // in the table's order.
  h.program.table = {&a, &b};
  fw::Run run(h.program, h.platform);
  h.keys("0");
  run.halt(HaltCode::kWriteError, &a);
  EXPECT_THAT(h.journal, ElementsAre("flush FILSEC1", "flush FILSEC2"));
  EXPECT_THAT(shown_before_flush, ElementsAre(0u, 0u));
}

// A write error while the halt writes the buffered records out halts in
// turn; that halt must not start flushing again.
TEST(Halt, AWriteErrorWhileFlushingHaltsOnceMore) {
  Harness h;
  FakeFile a("FILSEC1", h.journal);
  a.hooks["flush"] = [&](fw::Run& run, int n) {
    // Halts from inside the flush that the outer halt started. If this inner halt flushed again,
    // the journal would hold a second "flush FILSEC1".
    if (n == 1) run.halt(HaltCode::kWriteError, &a);
  };
  h.program.table = {&a};
  fw::Run run(h.program, h.platform);
  // One key for each of the two halts. The inner halt 34 is prompted and answered first, because
  // the outer halt 99 shows itself after its flush has finished.
  h.keys("00");
  run.halt(HaltCode::kAttention);
  EXPECT_THAT(h.journal, ElementsAre("flush FILSEC1"));
  EXPECT_THAT(h.prompts(), ElementsAre("24|          HALT EXIT #: 34    FILE NAME: FILSEC1", kAll,
                                       "24|          HALT EXIT #: 99", kAll));
}

TEST(Attention, IsOneHaltPerRequest) {
  Harness h;
  fw::Run run(h.program, h.platform);
  // Without a press the check must show no prompt.
  run.check_attention();
  EXPECT_TRUE(h.prompts().empty());
  // Two presses before a check count as one request: the first check halts and uses it up, and the
  // second finds nothing. That is why a single key is enough.
  h.console.press_attention();
  h.console.press_attention();
  h.keys("0");
  run.check_attention();
  run.check_attention();
  EXPECT_THAT(h.prompts(), ElementsAre("24|          HALT EXIT #: 99", kAll));
}

}  // namespace
}  // namespace fw::cycle_test
