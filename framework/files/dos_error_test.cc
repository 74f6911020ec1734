#include "framework/files/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace fw {
namespace {

TEST(DosErrorTest, MapsHostErrorsToExtendedCodes) {
  const std::pair<int, int> kTable[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},  {EACCES, 5},  {EPERM, 5},   {EISDIR, 5},
      {ENOMEM, 8},  {EBUSY, 32},  {ETXTBSY, 32}, {EAGAIN, 33}, {EEXIST, 80}, {ENOSPC, 31},
      {EFBIG, 31},  {EINVAL, 31}, {ENAMETOOLONG, 31},
  };
  for (auto [error, code] : kTable) EXPECT_EQ(dos_error_from_errno(error), code) << error;
}

TEST(DosErrorTest, DeviceFailuresAreCritical) {
  EXPECT_TRUE(is_critical_errno(EROFS));
  EXPECT_TRUE(is_critical_errno(EIO));
  EXPECT_TRUE(is_critical_errno(ENOMEDIUM));
  EXPECT_FALSE(is_critical_errno(ENOSPC));
  EXPECT_FALSE(is_critical_errno(ENOENT));
}

TEST(DosErrorTest, CodesAbove31SelectThe4xHalt) {
  EXPECT_EQ(file_halt_code(31, 2), 31);
  EXPECT_EQ(file_halt_code(31, 15), 31);
  EXPECT_EQ(file_halt_code(32, 31), 32);
  EXPECT_EQ(file_halt_code(33, 32), 43);
  EXPECT_EQ(file_halt_code(34, 83), 44);
}

}  // namespace
}  // namespace fw
