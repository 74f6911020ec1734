/*
 * Checks the error helpers as plain functions, without opening a file: the DOS code an errno
 * becomes, whether an errno counts as a critical device error, and the halt code a failed file
 * call leads to.
 */
#include "framework/files/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace fw {
namespace {

TEST(DosErrorTest, MapsHostErrorsToExtendedCodes) {
  // clang-format off
  const std::pair<int, int> kTable[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},  {EACCES, 5},  {EPERM, 5},   {EISDIR, 5},
      {ENOMEM, 8},  {EBUSY, 32},  {ETXTBSY, 32}, {EAGAIN, 33}, {EEXIST, 80}, {ENOSPC, 31},
      {EFBIG, 31},  {EINVAL, 31}, {ENAMETOOLONG, 31},
  };
  // clang-format on
  for (auto [error, code] : kTable) EXPECT_EQ(dos_error_from_errno(error), code) << error;
}

// ENOSPC belongs to the second group: a full disk is an ordinary failure with code 31, not a
// device error.
TEST(DosErrorTest, DeviceFailuresAreCritical) {
  EXPECT_TRUE(is_critical_errno(EROFS));
  EXPECT_TRUE(is_critical_errno(EIO));
  EXPECT_TRUE(is_critical_errno(ENOMEDIUM));
  EXPECT_FALSE(is_critical_errno(ENOSPC));
  EXPECT_FALSE(is_critical_errno(ENOENT));
}

// The boundary runs between 31 and 32: 31 still gives the base halt code, while 32 and 83 give the
// extended one.
TEST(DosErrorTest, CodesAbove31SelectThe4xHalt) {
  EXPECT_EQ(file_halt_code(HaltCode::kOpenError, 2), HaltCode::kOpenError);
  EXPECT_EQ(file_halt_code(HaltCode::kOpenError, 15), HaltCode::kOpenError);
  EXPECT_EQ(file_halt_code(HaltCode::kCreateError, 31), HaltCode::kCreateError);
  EXPECT_EQ(file_halt_code(HaltCode::kReadError, 32), HaltCode::kReadErrorExtended);
  EXPECT_EQ(file_halt_code(HaltCode::kWriteError, 83), HaltCode::kWriteErrorExtended);
}

}  // namespace
}  // namespace fw
