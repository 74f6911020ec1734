// The ways out of normal control flow. A halt choice other than CONTINUE, a
// cancelled critical device error and a terminating signal unwind from the
// operation that met them to the driver, which alone catches them: program
// code never sees an error as a value.
#pragma once

namespace fw {

// "1 - SKIP": abandon the current cycle; the driver resumes at cycle step 3.
struct SkipCycle {};

// "2 - CONTROLLED ABORT" (controlled = true) or "3 - ABORT".
struct AbortRun {
  bool controlled;
};

// "C" at the critical device error prompt: the run ends at once, status 4.
struct CancelRun {};

// SIGINT, SIGTERM or SIGHUP arrived: buffered records are written out, the
// terminal is restored and the run ends with status 4.
struct Interrupted {
  int signal_number;
};

}  // namespace fw
