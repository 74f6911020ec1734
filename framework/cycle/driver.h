// The driver: start-up, the program cycle and the end of the run.
#pragma once

#include "framework/cycle/run.h"

namespace fw {

// Runs the program from the opening of its files (start-up steps 3 to 5)
// through the cycle to the end of the run, and returns the exit status: the
// return code modulo 256, or 4 after an aborting choice, a cancelled
// critical error or a terminating signal. The platform's assignments must
// already be bound.
int drive(Program& program, Platform& platform);

}  // namespace fw
