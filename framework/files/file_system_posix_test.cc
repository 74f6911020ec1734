#include "framework/files/file_system-posix.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/files/testing/temp_dir.h"

namespace fw {
namespace {

using testing::InDirectory;
using testing::TempDir;

std::string read_all(FileSystem& fs, const std::string& path) {
  int handle = -1;
  if (!fs.open_input(path, Share::kDenyWriters, &handle).ok()) return "<cannot open>";
  std::string bytes(4096, '\0');
  size_t got = 0;
  fs.read(handle, bytes.data(), bytes.size(), &got);
  fs.close(handle);
  return bytes.substr(0, got);
}

TEST(PosixFileSystemTest, DrivesLeadToTheirHostDirectories) {
  TempDir floppy;
  std::filesystem::create_directory(floppy.path("data"));
  floppy.write("data/Big.dat", "on the floppy");
  auto fs = make_posix_file_system({{'A', floppy.dir()}});
  EXPECT_EQ(read_all(*fs, "A:\\DATA\\BIG.DAT"), "on the floppy");
  EXPECT_EQ(read_all(*fs, "a:\\data\\big.dat"), "on the floppy");

  int handle = -1;
  EXPECT_EQ(fs->open_input("B:\\BIG.DAT", Share::kDenyNone, &handle).error, dos::kInvalidDrive);
  EXPECT_EQ(fs->create("B:\\BIG.DAT", CreateMode::kEmpty, &handle).error, dos::kInvalidDrive);
  EXPECT_EQ(fs->open_input("A:\\DATA\\NONE.DAT", Share::kDenyNone, &handle).error, dos::kFileNotFound);
  EXPECT_EQ(fs->open_input("A:\\NODIR\\BIG.DAT", Share::kDenyNone, &handle).error, dos::kFileNotFound);
  EXPECT_EQ(fs->open_input("A:\\DATA\\BIG.DAT\\X.DAT", Share::kDenyNone, &handle).error, dos::kPathNotFound);
}

TEST(PosixFileSystemTest, NewFilesKeepTheirNameAsGivenInExistingDirectories) {
  TempDir dir;
  std::filesystem::create_directory(dir.path("Data"));
  auto fs = make_posix_file_system({{'C', dir.dir()}});
  int handle = -1;
  ASSERT_TRUE(fs->create("C:\\DATA\\NEW.DAT", CreateMode::kEmpty, &handle).ok());
  fs->close(handle);
  EXPECT_TRUE(std::filesystem::exists(dir.path("Data/NEW.DAT")));
}

TEST(PosixFileSystemTest, RelativePathsStartInTheCurrentDirectoryAndRootedOnesAtTheRoot) {
  TempDir dir;
  dir.write("rel.dat", "relative");
  InDirectory in(dir.dir());
  auto fs = make_posix_file_system({});
  EXPECT_EQ(read_all(*fs, "REL.DAT"), "relative");
  std::string rooted = dir.path("rel.dat");
  std::string dos = rooted;
  for (char& c : dos) if (c == '/') c = '\\';
  EXPECT_EQ(read_all(*fs, dos), "relative");
}

TEST(PosixFileSystemTest, CreateEmptiesOrKeeps) {
  TempDir dir;
  dir.write("A.DAT", "old");
  dir.write("B.DAT", "old");
  InDirectory in(dir.dir());
  auto fs = make_posix_file_system({});
  int handle = -1;
  ASSERT_TRUE(fs->create("A.DAT", CreateMode::kEmpty, &handle).ok());
  fs->close(handle);
  ASSERT_TRUE(fs->create("B.DAT", CreateMode::kKeep, &handle).ok());
  fs->close(handle);
  EXPECT_EQ(dir.read("A.DAT"), "");
  EXPECT_EQ(dir.read("B.DAT"), "old");
  EXPECT_EQ(fs->open_update("NONE.DAT", &handle).error, dos::kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir.path("NONE.DAT")));
}

TEST(PosixFileSystemTest, DevicesAreNotHostFiles) {
  TempDir dir;
  InDirectory in(dir.dir());
  auto fs = make_posix_file_system({});
  EXPECT_EQ(read_all(*fs, "NUL.DAT"), "");
  int handle = -1;
  ASSERT_TRUE(fs->create("NUL", CreateMode::kEmpty, &handle).ok());
  size_t written = 0;
  EXPECT_TRUE(fs->write(handle, "gone", 4, &written).ok());
  EXPECT_TRUE(fs->sync(handle).ok());
  fs->close(handle);
  EXPECT_EQ(fs->create("LPT1.DAT", CreateMode::kEmpty, &handle).error, dos::kAccessDenied);
  EXPECT_TRUE(std::filesystem::is_empty(dir.dir()));
}

TEST(PosixFileSystemTest, DirectoryAsFileIsAccessDenied) {
  TempDir dir;
  std::filesystem::create_directory(dir.path("SUB.DAT"));
  InDirectory in(dir.dir());
  auto fs = make_posix_file_system({});
  int handle = -1;
  EXPECT_EQ(fs->create("SUB.DAT", CreateMode::kEmpty, &handle).error, dos::kAccessDenied);
}

}  // namespace
}  // namespace fw
