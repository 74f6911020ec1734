// The signals that the console listens to, once per process. The handlers
// only record what arrived and write a byte to a self-pipe, so a thread
// that polls the pipe wakes up; everything else happens outside them.
#pragma once

namespace fw::process_signals {

// SIGINT, SIGTERM and SIGHUP end the run; SIGWINCH tells of a new window
// size; SIGPIPE is ignored (a closed output is a write error, not a death).
// A terminating signal that the process inherited as ignored (nohup) stays
// ignored. The terminating signals interrupt the system call that the main
// thread waits in (EINTR, no restart), and once one has come, SIGALRM
// interrupts whatever call waits again every second, so that no wait
// begun after it lasts. Repeated calls do nothing.
void install();

// The first terminating signal that arrived, 0 if none. No system call.
int pending();

// Once the run has cleaned up after a terminating signal: ends the process
// by that signal, its handler put back to the default, so that a shell
// loop or make that started it stops as well. Returns only when no such
// signal arrived (or, ignored all along, it does not end the process).
void end_by_pending_signal();

// True when the window size changed since the last call.
bool take_resize();

// Readable after any of the signals; drain() empties it.
int wake_fd();
void drain();

// For a thread of the console's own: the terminating signals and the alarm
// go to the main thread instead, whose waits they are to end. Call it from
// the new thread before it waits for anything.
void block_in_this_thread();

}  // namespace fw::process_signals
