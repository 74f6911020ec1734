/*
 * Runs check_trusted on real files in a temporary folder, since its answer depends on the owner
 * and mode the system reports. One test varies the mode and then tries a missing path and a
 * symlink; the other varies the owner, which takes root. Both create a fresh Folder, which deletes
 * its contents when the test ends.
 */
#include "procedures/trusted_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace procedures {
namespace {

// "" for a path that may run, else why not.
std::string why_not_trusted(const std::string& path) {
  Status trusted = check_trusted(path);
  return trusted.ok() ? "" : trusted.why();
}

struct Folder {
  std::string path;
  Folder() {
    // mkdtemp replaces the X's in place, so it needs a writable buffer; path copies the result
    // before templ is gone.
    std::string templ = (std::filesystem::temp_directory_path() / "trust-XXXXXX").string();
    path = mkdtemp(templ.data());
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

TEST(TrustedFolder, OnlyTheUsersOrRootsAndWritableByNobodyElse) {
  Folder folder;
  const std::string file = folder.path + "/SYSDV3";
  std::ofstream(file) << "#!/bin/sh\n";
  struct {
    mode_t mode;
    std::string why;
  } cases[] = {
      {0700, ""},
      {0755, ""},
      {0555, ""},
      {0775, "is writable by its group"},
      {0757, "is writable by others"},
      {0777, "is writable by others"},
      {01777, "is writable by others"},  // sticky like /tmp: anyone may still add a file
  };
  for (const auto& c : cases) {
    // Folder and file each face every mode because check_trusted looks at the one path it is
    // given: a file can pass inside a folder that would fail.
    for (const std::string& path : {folder.path, file}) {
      // chmod sets the mode exactly, whereas a mode given at creation would be reduced by the
      // umask.
      ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
      EXPECT_EQ(why_not_trusted(path), c.why) << path << " " << std::oct << c.mode;
      chmod(path.c_str(), 0700);
    }
  }
  EXPECT_EQ(why_not_trusted(folder.path + "/none"), "cannot be examined: No such file or directory");

  // A symlink is judged by what it points to.
  const std::string link = folder.path + "/link";
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  chmod(file.c_str(), 0777);
  EXPECT_EQ(why_not_trusted(link), "is writable by others");
}

TEST(TrustedFolder, AnotherUsersIsNotTrusted) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user nobody";
  Folder folder;
  const std::string file = folder.path + "/SYSDV3";
  std::ofstream(file) << "#!/bin/sh\n";
  for (const std::string& path : {folder.path, file}) {
    // A group of -1 leaves the group as it is, so the owner alone changes.
    ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(why_not_trusted(path), "is owned by another user (uid " + std::to_string(nobody->pw_uid) + ")");
    // Given back to root, the effective user here, the same path must pass again.
    ASSERT_EQ(chown(path.c_str(), 0, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(why_not_trusted(path), "");
  }
}

}  // namespace
}  // namespace procedures
