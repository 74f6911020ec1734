/*
 * Translates host errno values into DOS codes, picks out those that count as critical, and puts
 * failures into words. The code alone does not show that an error is critical: EIO and ENOSPC both
 * become the general failure, but only EIO is critical. The test for it therefore takes the errno
 * itself.
 */
#include "framework/files/dos_error.h"

#include <cerrno>
#include <cstring>

namespace fw {

int dos_error_from_errno(int error) {
  switch (error) {
    case ENOENT: return dos::kFileNotFound;
    case ENOTDIR: return dos::kPathNotFound;
    case EMFILE: return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return dos::kAccessDenied;
    case ENOMEM: return dos::kInsufficientMemory;
    case EBUSY:
    case ETXTBSY: return dos::kSharingViolation;
    case EAGAIN: return dos::kLockViolation;
    case EEXIST: return dos::kFileExists;
    default: return dos::kGeneralFailure;  // ENOSPC and EFBIG among them
  }
}

// ENOMEDIUM is not defined on every system, hence the condition around it.
bool is_critical_errno(int error) {
  return error == EROFS || error == EIO
#ifdef ENOMEDIUM
         || error == ENOMEDIUM
#endif
      ;
}

std::string error_text(int dos_error, int host_error) {
  // The host error comes first because it says more: a full disk has only the general failure as
  // its code, but strerror names the cause. The text is copied into the string, as a later
  // strerror call may overwrite it.
  if (host_error != 0) return std::strerror(host_error);
  switch (dos_error) {
    case 0: return "";
    case dos::kFileNotFound: return "file not found";
    case dos::kPathNotFound: return "path not found";
    case dos::kTooManyOpenFiles: return "too many open files";
    case dos::kAccessDenied: return "access denied";
    case dos::kInsufficientMemory: return "insufficient memory";
    case dos::kInvalidDrive: return "invalid drive";
    case dos::kGeneralFailure: return "general failure";
    case dos::kSharingViolation: return "sharing violation";
    case dos::kLockViolation: return "lock violation";
    case dos::kFileExists: return "file exists";
    case dos::kFailOnCriticalError: return "a device error, ignored by the operator";
    default: return "DOS error " + std::to_string(dos_error);
  }
}

}  // namespace fw
