/*
 * Hands a SectionJoin to run_program, whose result becomes the exit status.
 */
#include "framework/main/run_program.h"
#include "section-join/section_join.h"

int main(int argc, char** argv) {
  SectionJoin program;
  return fw::run_program(program, argc, argv);
}
