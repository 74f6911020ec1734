#include "framework/files/dos_error.h"

#include <cerrno>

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

bool is_critical_errno(int error) {
  return error == EROFS || error == EIO
#ifdef ENOMEDIUM
         || error == ENOMEDIUM
#endif
      ;
}

}  // namespace fw
