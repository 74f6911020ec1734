// The fault injector preloaded into a built program (libfault_inject.so,
// tests/support/fault_inject.cc): it counts the program's calls on the files
// of one directory and fails one of them. It is steered by the environment:
//
//   FAULT_DIR     the directory whose files count (a relative path counts
//                 when the program's working directory lies in it)
//   FAULT_REPORT  a file that the injector maps and fills with a Report
//   FAULT_CALL    write, read, open, fsync, close, seek, rename, unlink,
//                 advise (posix_fadvise), lock (flock), statfs (statvfs,
//                 fstatfs), stat (stat, lstat, fstat) or truncate
//                 (ftruncate); a rename counts when either name is in
//                 FAULT_DIR
//   FAULT_AT      the number (from 1) of the call of that kind that fails;
//                 0 or unset: count only
//   FAULT_ERROR   EIO, ENOSPC, EINTR, ... : what the failing call reports
//   FAULT_KEEP    a write or read that stops part-way: the call lets this
//                 many bytes through and returns their number, and the next
//                 call of its kind on the same file fails with FAULT_ERROR
//   FAULT_PERSIST 1: every call of the kind from the Nth on fails, as on a
//                 device that has gone (only the Nth stops part-way)
//   FAULT_PROGRAM the short name of the one program whose calls count
//                 (run-command-file): the programs it starts inherit the
//                 injector but run untouched, and leave the report alone
//   FAULT_TRUNCATE_ERROR  besides: every ftruncate after the fault has
//                 struck fails with this errno (a file that cannot be cut
//                 back after a write broke off)
//
// Calls on descriptors the program did not open by a path in FAULT_DIR
// (standard input and output, pipes, the libraries the loader maps) go
// through uncounted, so the numbering depends on the program's files only.
#pragma once

#include <cstdint>

namespace e2e {

enum FaultCall : int {
  kFaultWrite,
  kFaultRead,
  kFaultOpen,
  kFaultFsync,
  kFaultClose,
  kFaultSeek,
  kFaultRename,
  kFaultUnlink,
  kFaultAdvise,
  kFaultLock,
  kFaultStatfs,
  kFaultStat,
  kFaultTruncate,
  kFaultCalls
};

inline const char* fault_call_name(int call) {
  static const char* const names[] = {"write",  "read",   "open", "fsync",  "close", "seek",    "rename",
                                      "unlink", "advise", "lock", "statfs", "stat",  "truncate"};
  return call >= 0 && call < kFaultCalls ? names[call] : "?";
}

// What the injector saw, in the report file. Kept up to date call by call
// (the file is a shared mapping), so it holds also after _exit or a crash.
struct FaultReport {
  uint64_t calls[kFaultCalls];  // calls of each kind on the directory's files
  // The numbers of the calls of each kind that are the first on a file after
  // calls on another: where one file's turn ends and the next begins.
  uint64_t turns[kFaultCalls][16];
  int32_t turn_count[kFaultCalls];
  int32_t struck;            // 1 once the fault has struck
  int32_t struck_call;       // the kind of call it struck
  int32_t struck_error;      // errno it reported
  int32_t failed;            // 1 once a call has reported the error (a
                             // part-way call itself does not)
  int32_t truncates_failed;  // ftruncate calls failed by FAULT_TRUNCATE_ERROR
  int64_t struck_size;       // bytes the struck call was asked for
  int64_t struck_kept;       // bytes it let through (part-way calls)
  int64_t struck_offset;     // where in its file a struck read or write began
  char struck_path[256];     // the file, as the program opened it
};

}  // namespace e2e
