/*
 * Runs one CombinePrompt under the framework and hands back the resulting exit status.
 */
#include "combine-prompt/combine_prompt.h"
#include "framework/console/keypad.h"
#include "framework/main/run_program.h"

int main(int argc, char** argv) {
  combine_prompt::CombinePrompt program;
  return fw::run_program(program, argc, argv, fw::terminfo_keypad_controls);
}
