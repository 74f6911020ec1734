/*
 * Exercises the host file services on real files: a test fills a temporary directory through host
 * calls, opens it through DOS names, then compares the DOS error codes and what is left on the
 * disk. A drive map given to the factory, the process environment or the current directory decides
 * where a DOS name leads. The current directory and the environment belong to the whole process,
 * so these tests cannot run as threads beside each other. Where a refusal is expected, the disk is
 * often checked as well, because a right error code does not prove that nothing was emptied or
 * created.
 */
#include "framework/files/file_system-posix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/files/testing/temp_dir.h"

namespace fw {
namespace {

using testing::InDirectory;
using testing::TempDir;

// Reads with a single call, so content beyond 4096 bytes would be cut off without notice. A failed
// open comes back as the text "<cannot open>", which keeps it apart from an empty file, whose
// result is "". As it opens with kDenyWriters, it cannot be used on a file that is still open for
// writing.
std::string read_all(FileSystem& fs, const std::string& path) {
  int handle = -1;
  if (!fs.open_input(path, Share::kDenyWriters, &handle).ok()) return "<cannot open>";
  std::string bytes(4096, '\0');
  size_t got = 0;
  EXPECT_TRUE(fs.read(handle, bytes.data(), bytes.size(), &got).ok());
  EXPECT_TRUE(fs.close(handle).ok());
  return bytes.substr(0, got);
}

// The directory and file are made as data/Big.dat, so neither spelling used below is exact and
// both must be found by the match without regard to case.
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
  // A missing file and a missing directory both give 2, because the host reports the same error
  // for either. Only a path that goes through an ordinary file, as BIG.DAT\X.DAT does, gives 3.
  EXPECT_EQ(fs->open_input("A:\\DATA\\NONE.DAT", Share::kDenyNone, &handle).error, dos::kFileNotFound);
  EXPECT_EQ(fs->open_input("A:\\NODIR\\BIG.DAT", Share::kDenyNone, &handle).error, dos::kFileNotFound);
  EXPECT_EQ(fs->open_input("A:\\DATA\\BIG.DAT\\X.DAT", Share::kDenyNone, &handle).error, dos::kPathNotFound);
}

// The drive map of a process comes from its environment, every letter from
// A to Z; a variable without a value is no drive.
TEST(PosixFileSystemTest, DrivesComeFromTheEnvironmentUpToZ) {
  TempDir first, last;
  last.write("LAST.DAT", "on drive Z");
  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  // The values are copied into strings because the pointer from getenv may no longer hold once
  // setenv has run. An absent value records that the variable was not set, which differs from one
  // set to nothing.
  std::vector<Saved> saved;
  for (const char* name : {"DOS_DRIVE_A", "DOS_DRIVE_M", "DOS_DRIVE_Q", "DOS_DRIVE_Z"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
  }
  setenv("DOS_DRIVE_A", first.dir().c_str(), 1);
  // M is set but empty and Q is not set at all: two ways of having no drive, both checked below.
  setenv("DOS_DRIVE_M", "", 1);
  unsetenv("DOS_DRIVE_Q");
  setenv("DOS_DRIVE_Z", last.dir().c_str(), 1);

  DriveMap drives = drives_from_environment();
  EXPECT_EQ(drives['A'], first.dir());
  EXPECT_EQ(drives['Z'], last.dir());
  EXPECT_EQ(drives.count('M'), 0u);
  EXPECT_EQ(drives.count('Q'), 0u);
  // Must come after the variables are set and before they are restored, since the drives are taken
  // from the environment at this call.
  auto fs = make_process_file_system();
  EXPECT_EQ(read_all(*fs, "Z:\\LAST.DAT"), "on drive Z");
  // Without a backslash after the colon the path still starts at the drive's directory.
  EXPECT_EQ(read_all(*fs, "z:last.dat"), "on drive Z");

  // Puts the environment back for the tests that follow. The checks above are EXPECT and not
  // ASSERT, so a failed one does not return early and skip this step.
  for (const Saved& variable : saved) {
    if (variable.value)
      setenv(variable.name.c_str(), variable.value->c_str(), 1);
    else
      unsetenv(variable.name.c_str());
  }
}

TEST(PosixFileSystemTest, NewFilesKeepTheirNameAsGivenInExistingDirectories) {
  TempDir dir;
  std::filesystem::create_directory(dir.path("Data"));
  auto fs = make_posix_file_system({{'C', dir.dir()}});
  int handle = -1;
  ASSERT_TRUE(fs->create("C:\\DATA\\NEW.DAT", CreateMode::kEmpty, &handle).ok());
  EXPECT_TRUE(fs->close(handle).ok());
  EXPECT_TRUE(std::filesystem::exists(dir.path("Data/NEW.DAT")));
}

TEST(PosixFileSystemTest, RelativePathsStartInTheCurrentDirectoryAndRootedOnesAtTheRoot) {
  TempDir dir;
  dir.write("rel.dat", "relative");
  InDirectory in(dir.dir());
  auto fs = make_posix_file_system({});
  EXPECT_EQ(read_all(*fs, "REL.DAT"), "relative");
  // Turns the host path of the file into a rooted DOS path, for example /tmp/x/rel.dat into
  // \tmp\x\rel.dat. It has no drive and starts with a backslash, so the current directory must
  // play no part.
  std::string rooted = dir.path("rel.dat");
  std::string dos = rooted;
  for (char& c : dos)
    if (c == '/') c = '\\';
  EXPECT_EQ(read_all(*fs, dos), "relative");
}

TEST(PosixFileSystemTest, CreateEmptiesOrKeepsOrMakesANewFileOnly) {
  TempDir dir;
  dir.write("A.DAT", "old");
  dir.write("B.DAT", "old");
  dir.write("C.DAT", "old");
  // D.DAT exists as a link whose target does not. A check that follows links would call the name
  // free, and creating through it would make gone.dat.
  std::filesystem::create_symlink(dir.path("gone.dat"), dir.path("D.DAT"));
  InDirectory in(dir.dir());
  auto fs = make_posix_file_system({});
  int handle = -1;
  ASSERT_TRUE(fs->create("A.DAT", CreateMode::kEmpty, &handle).ok());
  EXPECT_TRUE(fs->close(handle).ok());
  ASSERT_TRUE(fs->create("B.DAT", CreateMode::kKeep, &handle).ok());
  EXPECT_TRUE(fs->close(handle).ok());
  EXPECT_EQ(dir.read("A.DAT"), "");
  EXPECT_EQ(dir.read("B.DAT"), "old");
  // A new file only where the name is free: not through a link that leads nowhere.
  EXPECT_EQ(fs->create("C.DAT", CreateMode::kNew, &handle).error, dos::kFileExists);
  EXPECT_EQ(fs->create("D.DAT", CreateMode::kNew, &handle).error, dos::kFileExists);
  EXPECT_EQ(dir.read("C.DAT"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir.path("gone.dat")));
  ASSERT_TRUE(fs->create("E.DAT", CreateMode::kNew, &handle).ok());
  EXPECT_TRUE(fs->close(handle).ok());
  EXPECT_TRUE(std::filesystem::exists(dir.path("E.DAT")));
  // Opening for update reports the missing file and must leave no empty one behind.
  EXPECT_EQ(fs->open_update("NONE.DAT", &handle).error, dos::kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir.path("NONE.DAT")));
}

// A device name counts as the device even with an extension, so NUL.DAT and LPT1.DAT must not
// become files. The directory being empty at the end proves that for every call here.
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
  EXPECT_TRUE(fs->close(handle).ok());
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

// One writer per host file: a second open for writing, through another
// file system as another program would, is refused with the sharing
// violation and empties nothing; once the first writer has closed, it goes.
TEST(PosixFileSystemTest, OneWriterPerFile) {
  TempDir dir;
  dir.write("OUT.DAT", "before");
  InDirectory in(dir.dir());
  // Two file systems in one process can stand for two programs because a flock lock belongs to the
  // open file, not to the process.
  auto first = make_posix_file_system({}), second = make_posix_file_system({});
  int writer = -1, other = -1;
  ASSERT_TRUE(first->open_update("OUT.DAT", &writer).ok());
  EXPECT_EQ(second->create("OUT.DAT", CreateMode::kEmpty, &other).error, dos::kSharingViolation);
  EXPECT_EQ(second->open_update("OUT.DAT", &other).error, dos::kSharingViolation);
  EXPECT_EQ(second->last_refusal(), "another program has it in use");
  // The file system that holds the file refuses itself too, and kKeep, which would empty nothing,
  // is no exception.
  EXPECT_EQ(first->create("OUT.DAT", CreateMode::kKeep, &other).error, dos::kSharingViolation);
  EXPECT_EQ(dir.read("OUT.DAT"), "before");
  EXPECT_TRUE(first->close(writer).ok());
  ASSERT_TRUE(second->create("OUT.DAT", CreateMode::kEmpty, &other).ok());
  EXPECT_TRUE(second->close(other).ok());
  EXPECT_EQ(dir.read("OUT.DAT"), "");
}

// An output that is an input of the same run, by any name that leads to it,
// is refused before anything is emptied; so is an input that the run
// writes. Inputs may share a file.
TEST(PosixFileSystemTest, AnOutputThatIsAnInputIsRefused) {
  TempDir dir;
  dir.write("BIG.DAT", "input");
  // The link's target is relative and is resolved from the link's own directory. The hard link
  // below is a second name of the same file, which comparing resolved paths would not reveal.
  ASSERT_EQ(symlink("BIG.DAT", dir.path("LINK.DAT").c_str()), 0);
  ASSERT_EQ(link(dir.path("BIG.DAT").c_str(), dir.path("HARD.DAT").c_str()), 0);
  InDirectory in(dir.dir());
  auto fs = make_posix_file_system({});
  // kDenyNone asks for no lock against writers, yet the outputs must be refused just the same, so
  // the refusal cannot rest on the input's lock alone.
  for (Share share : {Share::kDenyWriters, Share::kDenyNone}) {
    int input = -1, again = -1, output = -1;
    ASSERT_TRUE(fs->open_input("BIG.DAT", share, &input).ok());
    ASSERT_TRUE(fs->open_input("HARD.DAT", share, &again).ok());
    for (const char* name : {"BIG.DAT", "LINK.DAT", "HARD.DAT", "big.dat"}) {
      EXPECT_EQ(fs->create(name, CreateMode::kEmpty, &output).error, dos::kSharingViolation) << name;
      EXPECT_EQ(fs->open_update(name, &output).error, dos::kSharingViolation) << name;
      EXPECT_NE(fs->last_refusal().find("which this run reads"), std::string::npos) << fs->last_refusal();
    }
    // Both inputs must be closed before the next round and before the create after the loop, which
    // would be refused while either is open.
    EXPECT_TRUE(fs->close(input).ok());
    EXPECT_TRUE(fs->close(again).ok());
  }
  EXPECT_EQ(dir.read("BIG.DAT"), "input");
  int output = -1, input = -1;
  // The reverse case: the file is written through the symbolic link and then asked for as input
  // through the hard link. The input is refused although it uses kDenyNone.
  ASSERT_TRUE(fs->create("LINK.DAT", CreateMode::kKeep, &output).ok());
  EXPECT_EQ(fs->open_input("HARD.DAT", Share::kDenyNone, &input).error, dos::kSharingViolation);
  EXPECT_NE(fs->last_refusal().find("which this run writes"), std::string::npos) << fs->last_refusal();
}

// The exact name missing and several that match it without regard to case:
// not found (3 for a folder on the way), the matches named, nothing made.
TEST(PosixFileSystemTest, SeveralNamesThatMatchAreNotGuessedBetween) {
  TempDir dir;
  // Needs a host directory that tells upper from lower case; otherwise the second write would
  // replace the first file.
  dir.write("Big.dat", "one");
  dir.write("big.dat", "two");
  std::filesystem::create_directory(dir.path("Data"));
  std::filesystem::create_directory(dir.path("data"));
  InDirectory in(dir.dir());
  auto fs = make_posix_file_system({});
  int handle = -1;
  EXPECT_EQ(fs->open_input("BIG.DAT", Share::kDenyNone, &handle).error, dos::kFileNotFound);
  // The whole text is compared, so the matches must come in a fixed order, Big.dat before big.dat,
  // and as full host paths although the DOS name was relative.
  EXPECT_EQ(fs->last_refusal(), "there is no BIG.DAT, and several names match it without regard to case: " +
                                    dir.path("Big.dat") + ", " + dir.path("big.dat"));
  EXPECT_EQ(fs->create("BIG.DAT", CreateMode::kEmpty, &handle).error, dos::kFileNotFound);
  EXPECT_EQ(fs->open_update("BIG.DAT", &handle).error, dos::kFileNotFound);
  // The doubtful component is now a directory, so the code is 3 instead of 2, although NEW.DAT
  // itself matches nothing.
  EXPECT_EQ(fs->create("DATA\\NEW.DAT", CreateMode::kEmpty, &handle).error, dos::kPathNotFound);
  EXPECT_NE(fs->last_refusal().find("there is no DATA, and several names match it without regard to case: " +
                                    dir.path("Data") + ", " + dir.path("data")),
            std::string::npos)
      << fs->last_refusal();
  EXPECT_FALSE(std::filesystem::exists(dir.path("BIG.DAT")));
  EXPECT_EQ(dir.read("Big.dat"), "one");
  EXPECT_EQ(dir.read("big.dat"), "two");
  // The exact name, where it exists, is the file.
  dir.write("BIG.DAT", "exact");
  EXPECT_EQ(read_all(*fs, "BIG.DAT"), "exact");
  // The successful open just before has cleared the reason left by the earlier refusals.
  EXPECT_EQ(fs->last_refusal(), "");
}

TEST(PosixFileSystemTest, SameFileIsTheHostFileOrDeviceWhateverTheName) {
  TempDir dir;
  dir.write("A.DAT", "");
  InDirectory in(dir.dir());
  auto fs = make_posix_file_system({});
  int con = -1, con_again = -1, a = -1, null = -1;
  // Standard output may be opened twice at once, unlike a host file, which has one writer at a
  // time.
  ASSERT_TRUE(fs->create("CON", CreateMode::kEmpty, &con).ok());
  ASSERT_TRUE(fs->create("CON", CreateMode::kEmpty, &con_again).ok());
  ASSERT_TRUE(fs->create("A.DAT", CreateMode::kEmpty, &a).ok());
  ASSERT_TRUE(fs->create("NUL", CreateMode::kEmpty, &null).ok());
  EXPECT_TRUE(fs->same_file(con, con_again));
  EXPECT_FALSE(fs->same_file(con, a));
  EXPECT_FALSE(fs->same_file(a, null));
  // A device has no length to cut back to.
  int64_t size = 0;
  EXPECT_TRUE(fs->size(con, &size).ok());
  EXPECT_EQ(size, -1);
  EXPECT_TRUE(fs->size(a, &size).ok());
  // An empty file has length 0, which must stay distinct from the -1 of a device.
  EXPECT_EQ(size, 0);
  for (int handle : {con, con_again, a, null}) EXPECT_TRUE(fs->close(handle).ok());
}

// A FIFO gives what its writer has sent so far: its records are taken at
// once, not when enough has come to fill the read.
TEST(PosixFileSystemTest, APipeGivesWhatHasArrived) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.path("PIPE.DAT").c_str(), 0644), 0);
  InDirectory in(dir.dir());
  auto fs = make_posix_file_system({});
  // Opening a FIFO for reading alone waits for a writer, so this descriptor lets open_input return
  // at once. It also stays open during the read, so the end of the input never comes: a read that
  // insisted on filling its 4096 bytes would wait for ever after the 12 that were sent.
  int writer = open(dir.path("PIPE.DAT").c_str(), O_RDWR);  // keeps the FIFO open both ways
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "twelve bytes", 12), 12);
  int handle = -1;
  ASSERT_TRUE(fs->open_input("PIPE.DAT", Share::kDenyNone, &handle).ok());
  char buffer[4096];
  size_t got = 0;
  EXPECT_TRUE(fs->read(handle, buffer, sizeof buffer, &got).ok());
  EXPECT_EQ(got, 12u);
  EXPECT_TRUE(fs->close(handle).ok());
  close(writer);
}

}  // namespace
}  // namespace fw
