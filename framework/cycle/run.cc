/*
 * Runs the field operations of a program and stops for the operator when one fails. An operation
 * calls its free function of the same purpose, and a failing outcome goes to the halt, which
 * flushes the files, shows the reason and turns one key into a choice. Code placed after a halt
 * call therefore runs just for CONTINUE, and there it leaves the field, index or result in a
 * defined state; the other choices throw past it.
 */
#include "framework/cycle/run.h"

#include "framework/console/console.h"
#include "framework/cycle/file.h"
#include "framework/cycle/program.h"
#include "framework/unwind.h"

namespace fw {

Run::Run(Program& program, Platform& platform) : program_(program), platform_(platform), files_(program.files()) {}

void Run::flush_files() {
  // A write error while flushing halts, and that halt would flush again.
  if (flushing_) return;
  flushing_ = true;
  // The flag is reset by a destructor because a flush can leave by exception, when its halt is
  // answered with skip or abort. Left set, it would turn later flushes into no-ops.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{flushing_};
  for (File* file : files_) file->flush(*this);
}

// The flush can raise a halt of its own, which is shown and answered before this one. If that
// answer throws, this halt is never shown.
void Run::halt(HaltCode code, const File* file, const HaltDetail& detail) {
  HaltInfo info = halt_info(code);
  info.code = code;
  // Whatever the operator decides, records written before the halt are on disk.
  flush_files();
  const std::string_view name = file != nullptr ? file->name8() : std::string_view();
  console().show_prompt(halt_reason_line(info, name, step_, statement_, detail),
                        halt_row24(info, name, step_, statement_), halt_row25(info));
  // Once the run is being ended by a signal, nobody answers.
  if (interrupted_) {
    console().clear_prompt(halt_unanswered_line(info, name));
    throw AbortRun{false};
  }
  Choice choice = kAbort;
  try {
    choice = await_choice(info);
  } catch (const Interrupted&) {
    // Both handlers take the prompt down before passing the exception on; an interrupted wait also
    // leaves a line saying that the halt went unanswered.
    console().clear_prompt(halt_unanswered_line(info, name));
    throw;
  } catch (...) {
    console().clear_prompt();
    throw;
  }
  console().clear_prompt(halt_answer_line(info, name, choice));
  switch (choice) {
    case kContinue: return;
    case kSkip: throw SkipCycle{};
    // The flag tells the two aborts apart: true for the controlled one, false for the immediate
    // one.
    case kControlledAbort: throw AbortRun{true};
    case kAbort: throw AbortRun{false};
  }
}

Choice Run::await_choice(const HaltInfo& info) {
  for (;;) {
    const Key key = console().read_key();
    // Without an operator nobody will ever answer: end the run.
    if (key.code == KeyCode::kEndOfInput) return kAbort;
    // An attention press is remembered for the next cycle; it answers nothing.
    if (key.code == KeyCode::kAttention) continue;
    // The range test comes first, so that allows() is asked about 0 to 3 and nothing else. The
    // digit is the choice: '1' gives 1, which is cast to Choice. A digit this halt does not offer
    // falls through to the bell.
    if (key.code == KeyCode::kChar && key.ch >= '0' && key.ch <= '3' && info.allows(key.ch - '0'))
      return static_cast<Choice>(key.ch - '0');
    console().bell();
  }
}

void Run::check_attention() {
  if (console().take_attention()) halt(HaltCode::kAttention);
}

void Run::take_in_numeric(const char* record, int position, int length, FieldRef field) {
  // The fw:: is needed: the bare name would find this member and not the free function.
  if (fw::take_in_numeric(record, position, length, field) != Outcome::kOk) halt(HaltCode::kInvalidNumericData);
}

void Run::take_in_array(const char* record, int position, int length, const ArrayRef& array) {
  switch (fw::take_in_array(record, position, length, array)) {
    case Outcome::kOk: return;
    case Outcome::kTooMuchData: halt(HaltCode::kTooMuchArrayData); return;
    default: halt(HaltCode::kInvalidNumericData); return;
  }
}

FieldRef Run::select_element(const ArrayRef& array, FieldRef index) {
  if (fw::select_element(array, index) != Outcome::kOk) {
    // After CONTINUE the current index is 1 before the return below reads it, so the failed case
    // also yields a valid element.
    halt(HaltCode::kIndexOutOfRange);
    *array.current = 1;
  }
  return array.element(*array.current);
}

Sign Run::divide(FieldRef a, FieldRef b, FieldRef result, bool half_adjust) {
  Sign sign = Sign::kZero;
  const Outcome outcome = fw::divide(a, b, result, half_adjust, &sign);
  if (outcome == Outcome::kOk) return sign;
  // An outcome that is neither success nor division by zero counts as a quotient too large.
  halt(outcome == Outcome::kDivisionByZero ? HaltCode::kDivisionByZero : HaltCode::kQuotientTooLarge);
  set_zero(result);
  return Sign::kZero;
}

bool Run::look_up(FieldRef argument, const ArrayRef& array, int equal_indicator) {
  const bool found = look_up_equal(argument, array);
  // A miss leaves the indicator as it was, so a caller that tests it must set it off beforehand.
  if (found && equal_indicator != ind::kDummy) set(equal_indicator);
  return found;
}

}  // namespace fw
