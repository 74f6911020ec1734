// DOS extended error codes of the file services, mapped from the host's
// errno in this one place, and the halt each failure leads to.
#pragma once

#include <string>

#include "framework/cycle/halt.h"

namespace fw {

namespace dos {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInsufficientMemory = 8;
constexpr int kInvalidDrive = 15;
constexpr int kGeneralFailure = 31;
constexpr int kSharingViolation = 32;
constexpr int kLockViolation = 33;
constexpr int kFileExists = 80;
constexpr int kFailOnCriticalError = 83;  // the operator chose "I(gnore)"
}  // namespace dos

// The extended error code of a failed host call.
int dos_error_from_errno(int error);

// Host errors that are critical device errors: the operator is asked to
// cancel, ignore or retry at once (read-only medium, no medium, I/O error).
bool is_critical_errno(int error);

// The system's words for a failure: strerror of the host error, or the
// meaning of the DOS code when there is no host error.
std::string error_text(int dos_error, int host_error);

// file_halt_code (framework/cycle/halt.h) gives the halt of a failure.

}  // namespace fw
