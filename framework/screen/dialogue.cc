/*
 * Shows the screen and reads it until the option field holds the leave value, running the front
 * end's steps in between; leaving, an accepted request and end of input all reach that exit
 * through the option.
 */
#include "framework/screen/dialogue.h"

namespace fw {

void run_dialogue(Run& run, DisplayFile& screen, const DialogueFields& fields, DialogueSteps& steps) {
  Number<2> go{1};
  Number<2> leave{99};
  Chars<1> one{"1"};
  // A blank compares below "1", so the option is preset to 01 once and a later entry keeps what
  // was keyed.
  if (compare(fields.first_display, one, Condition::kLess)) {
    zero_and_add(go, fields.option);
    move_left(one, fields.first_display);
  }
  do {
    steps.display(run);
    // After `eokbd` nothing more will be keyed: leave as with option 99, so
    // that the dialogue never repeats without the operator.
    if (screen.read(run) == ReadOutcome::kEndOfInput) zero_and_add(leave, fields.option);
    fill(fields.message.data(), fields.message.length(), ' ');

    if (compare(fields.option, leave, Condition::kEqual)) {
      steps.leave(run);
      run.set(ind::kLastRecord);
    }
    // This comes after the leave test, so an accepted request ends the loop with 99 in the option
    // but without running steps.leave.
    if (compare(fields.option, go, Condition::kEqual) && steps.request(run)) {
      zero_and_add(leave, fields.option);
      run.set(ind::kLastRecord);
    }
    run.set_off(fields.option_found);
    run.look_up(fields.option, fields.options, fields.option_found);
    if (!run.on(fields.option_found)) {
      run.set(fields.invalid_option);
      move_left(fields.invalid_option_message, fields.message);
    }
  } while (!compare(fields.option, leave, Condition::kEqual));
}

}  // namespace fw
