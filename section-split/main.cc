/*
 * Hands a SectionSplit to run_program, whose result becomes the exit status.
 */
#include "framework/main/run_program.h"
#include "section-split/section_split.h"

int main(int argc, char** argv) {
  SectionSplit program;
  return fw::run_program(program, argc, argv);
}
