/*
 * Hands a single ListingScan to the framework, whose result becomes the exit status.
 */
#include "framework/main/run_program.h"
#include "listing-scan/listing_scan.h"

int main(int argc, char** argv) {
  ListingScan program;
  return fw::run_program(program, argc, argv);
}
