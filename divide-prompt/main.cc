/*
 * Hands a DividePrompt to the shared runner, whose result becomes the exit status.
 */
#include "divide-prompt/divide_prompt.h"
#include "framework/console/keypad.h"
#include "framework/main/run_program.h"

int main(int argc, char** argv) {
  divide_prompt::DividePrompt program;
  return fw::run_program(program, argc, argv, fw::terminfo_keypad_controls);
}
