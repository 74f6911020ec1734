// Descriptors 0, 1 and 2 of a process started with one of them closed.
// Left closed, the next file or pipe the process opens takes the number,
// and what was meant for the operator goes into it: the wake-up pipe of
// the signals becomes "standard input", and a halt then waits for its own
// wake-up forever.
#pragma once

#include <string_view>

namespace fw {

// Opens /dev/null on each of the three that is closed, so that a closed
// input reads as ended and a closed output takes what is written. Call it
// in main before any file or pipe is opened (the answer to --help opens
// none and may come first: a closed output is then its write error). False when
// /dev/null cannot be opened: the process cannot run safely and ends.
bool open_closed_standard_descriptors();

// At the end of the run, as the system's own tools close theirs: flushes and
// closes standard output and says "COMMAND: write error: REASON" on standard
// error when anything written to it did not get there (a full device, a
// closed pipe, an error of the close), the first failure counted, whether
// written through stdio or straight to the descriptor. Returns the exit
// status to end with: `status`, or 1 for a write error where `status` is 0;
// a run that already fails keeps its own status.
int close_standard_output(std::string_view command, int status);

}  // namespace fw
