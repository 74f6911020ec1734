// Descriptors 0, 1 and 2 of a process started with one of them closed.
// Left closed, the next file or pipe the process opens takes the number,
// and what was meant for the operator goes into it: the wake-up pipe of
// the signals becomes "standard input", and a halt then waits for its own
// wake-up forever.
#pragma once

namespace fw {

// Opens /dev/null on each of the three that is closed, so that a closed
// input reads as ended and a closed output takes what is written. Call it
// first thing in main, before any other file or pipe is opened. False when
// /dev/null cannot be opened: the process cannot run safely and ends.
bool open_closed_standard_descriptors();

}  // namespace fw
