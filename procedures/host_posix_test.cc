#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "framework/files/testing/temp_dir.h"
#include "procedures/host.h"

namespace procedures {
namespace {

std::unique_ptr<Host> host_on(const fw::testing::TempDir& dir) {
  return make_posix_host({{'A', dir.dir()}}, dir.path("procs"));
}

// A DOS path leads where the file services open it: drive A: through the
// drive map, each name found without regard to case, and of two names that
// match only so, neither.
TEST(PosixHost, LeadsADosPathToTheFileTheFileServicesOpenAndNeverGuesses) {
  fw::testing::TempDir dir;
  dir.write("Big.dat", "one");
  dir.write("big.DAT", "two");
  dir.write("only.dat", "three");
  auto host = host_on(dir);
  struct {
    const char* dos_path;
    std::string host_path;
  } cases[] = {
      {"A:", dir.dir()},
      {"A:\\ONLY.DAT", dir.path("only.dat")},
      {"A:\\Big.dat", dir.path("Big.dat")},
      {"A:\\BIG.DAT", dir.path("BIG.DAT")},  // two match: as given, a file that does not exist
      {"A:\\NEW.DAT", dir.path("NEW.DAT")},
  };
  for (const auto& c : cases) {
    std::string path;
    EXPECT_TRUE(host->host_path(c.dos_path, &path).ok()) << c.dos_path;
    EXPECT_EQ(path, c.host_path) << c.dos_path;
  }
  std::string path;
  EXPECT_EQ(host->host_path("B:\\X.DAT", &path).error, fw::dos::kInvalidDrive);
  FileFacts facts;
  EXPECT_EQ(host->facts("A:\\BIG.DAT", &facts).error, fw::dos::kFileNotFound);
  ASSERT_TRUE(host->facts("A:\\ONLY.DAT", &facts).ok());
  EXPECT_TRUE(facts.regular);
  EXPECT_EQ(facts.size, 5);
  ASSERT_TRUE(host->facts("A:", &facts).ok());
  EXPECT_TRUE(facts.folder);
}

// What a name itself is, a link not followed: what a diskette holds under
// it before anything of it is opened.
TEST(PosixHost, TellsWhatANameIsWithoutFollowingALink) {
  fw::testing::TempDir dir;
  dir.write("FILE.DAT", "abc");
  ASSERT_EQ(symlink(dir.path("FILE.DAT").c_str(), dir.path("LINK.DAT").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.path("FIFO.JOB").c_str(), 0600), 0);
  auto host = host_on(dir);
  struct {
    const char* dos_path;
    bool link, regular, folder;
  } cases[] = {
      {"A:\\FILE.DAT", false, true, false},
      {"A:\\LINK.DAT", true, false, false},
      {"A:\\FIFO.JOB", false, false, false},
      {"A:", false, false, true},
  };
  for (const auto& c : cases) {
    FileFacts facts;
    ASSERT_TRUE(host->name_facts(c.dos_path, &facts).ok()) << c.dos_path;
    EXPECT_EQ(facts.link, c.link) << c.dos_path;
    EXPECT_EQ(facts.regular, c.regular) << c.dos_path;
    EXPECT_EQ(facts.folder, c.folder) << c.dos_path;
  }
  FileFacts facts;
  EXPECT_EQ(host->name_facts("A:\\NONE.DAT", &facts).error, fw::dos::kFileNotFound);
}

TEST(PosixHost, RemovesRenamesAndTellsTheMediumWithTheHostsErrors) {
  fw::testing::TempDir dir;
  dir.write("A.DAT", "a");
  auto host = host_on(dir);
  EXPECT_TRUE(host->rename("A:\\A.DAT", "A:\\B.DAT").ok());
  EXPECT_EQ(dir.read("B.DAT"), "a");
  EXPECT_TRUE(host->drop_cached("A:\\B.DAT").ok());
  EXPECT_TRUE(host->remove("A:\\B.DAT").ok());
  fw::FsStatus gone = host->remove("A:\\B.DAT");
  EXPECT_EQ(gone.error, fw::dos::kFileNotFound);
  EXPECT_EQ(gone.host_error, ENOENT);
  MediumFacts medium;
  ASSERT_TRUE(host->medium("A:", &medium).ok());
  EXPECT_GT(medium.total_bytes, 0);
  EXPECT_GT(medium.block_bytes, 0);
  EXPECT_FALSE(medium.read_only);
  dir.write("FILE", "");
  EXPECT_EQ(host->medium("A:\\FILE", &medium).error, fw::dos::kPathNotFound);
  EXPECT_EQ(host->medium("A:\\NONE", &medium).host_error, ENOENT);
}

// The operator's files by host path: a file is created only where the name
// is free (never emptied, nor made through a link that leads nowhere), a
// link is told apart from what it leads to and removed alone, and a small
// file is read only up to its limit.
TEST(PosixHost, WorksOnTheOperatorsFilesByHostPathAndNeverEmptiesOne) {
  fw::testing::TempDir dir;
  dir.write("MINE.DAT", "mine");
  auto host = host_on(dir);
  EXPECT_TRUE(host->create_new(dir.path("NEW.DAT")).ok());
  EXPECT_EQ(dir.read("NEW.DAT"), "");
  fw::FsStatus taken = host->create_new(dir.path("MINE.DAT"));
  EXPECT_EQ(taken.error, fw::dos::kFileExists);
  EXPECT_EQ(taken.host_error, EEXIST);
  EXPECT_EQ(dir.read("MINE.DAT"), "mine");
  ASSERT_TRUE(host->make_link(dir.path("GONE.DAT"), dir.path("DANGLING")).ok());
  EXPECT_EQ(host->create_new(dir.path("DANGLING")).error, fw::dos::kFileExists);
  EXPECT_FALSE(std::filesystem::exists(dir.path("GONE.DAT")));
  EXPECT_EQ(host->make_link(dir.path("MINE.DAT"), dir.path("NEW.DAT")).error, fw::dos::kFileExists);

  ASSERT_TRUE(host->make_link(dir.path("MINE.DAT"), dir.path("LINK")).ok());
  FileFacts facts;
  ASSERT_TRUE(host->path_name_facts(dir.path("LINK"), &facts).ok());
  EXPECT_TRUE(facts.link);
  EXPECT_FALSE(facts.regular);
  ASSERT_TRUE(host->path_facts(dir.path("LINK"), &facts).ok());
  EXPECT_TRUE(facts.regular);
  EXPECT_EQ(facts.size, 4);
  EXPECT_EQ(host->path_facts(dir.path("DANGLING"), &facts).error, fw::dos::kFileNotFound);
  EXPECT_TRUE(host->readable(dir.path("LINK")).ok());
  EXPECT_EQ(host->readable(dir.path("NONE")).host_error, ENOENT);
  EXPECT_TRUE(host->remove_path(dir.path("LINK")).ok());
  EXPECT_EQ(dir.read("MINE.DAT"), "mine");
  EXPECT_EQ(host->remove_path(dir.path("LINK")).host_error, ENOENT);

  std::string text;
  EXPECT_TRUE(host->read_small_file(dir.path("MINE.DAT"), 4, &text).ok());
  EXPECT_EQ(text, "mine");
  EXPECT_EQ(host->read_small_file(dir.path("MINE.DAT"), 3, &text).host_error, EFBIG);
  EXPECT_EQ(host->read_small_file(dir.path("NONE"), 3, &text).error, fw::dos::kFileNotFound);
}

// A private folder is this user's alone and goes with all it holds, never
// with what a link in it leads to, after the host that made it; going into
// a folder keeps a drive given relative leading where it led.
// What is on drive A:'s medium: anything in its folder or below it, links
// followed, and a hard link to one of its files wherever it is; a name
// elsewhere is not, nor a copy of a file of it.
TEST(PosixHost, TellsWhatIsOnTheMediumOfDriveA) {
  namespace fs = std::filesystem;
  fw::testing::TempDir dir;
  fs::create_directories(dir.path("A/sub"));
  fs::create_directories(dir.path("elsewhere"));
  dir.write("A/FILSEC1.DAT", "section");
  dir.write("elsewhere/copy.dat", "section");
  fs::create_hard_link(dir.path("A/FILSEC1.DAT"), dir.path("elsewhere/linked.dat"));
  fs::create_directory_symlink(dir.path("A/sub"), dir.path("elsewhere/into-a"));
  fs::create_symlink(dir.path("A/FILSEC1.DAT"), dir.path("elsewhere/leads-to-a"));
  auto host = make_posix_host({{'A', dir.path("A")}}, "");
  struct {
    const char* path;
    bool on;
  } cases[] = {
      {"A/FILSEC1.DAT", true},        {"A/NEW.DAT", true},
      {"A/sub/NEW.DAT", true},        {"A", true},
      {"elsewhere/linked.dat", true}, {"elsewhere/into-a/NEW.DAT", true},
      {"elsewhere/leads-to-a", true}, {"elsewhere/copy.dat", false},
      {"elsewhere/NEW.DAT", false},   {"missing/NEW.DAT", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    bool on = !c.on;
    ASSERT_TRUE(host->on_medium_of(dir.path(c.path), "A:", &on).ok());
    EXPECT_EQ(on, c.on);
  }
  bool on = false;
  EXPECT_EQ(host->on_medium_of(dir.path("A/NEW.DAT"), "B:", &on).error, fw::dos::kInvalidDrive);
}

// Where a write in place moves a file's time, the probe says so and leaves
// nothing of its own behind; a folder it cannot write in fails.
TEST(PosixHost, TellsWhetherAWriteInPlaceMovesAFilesTimes) {
  fw::testing::TempDir dir;
  auto host = host_on(dir);
  bool moved = false;
  ASSERT_TRUE(host->writes_move_times(dir.dir(), &moved).ok());
  EXPECT_TRUE(moved);
  EXPECT_TRUE(std::filesystem::is_empty(dir.dir()));
  EXPECT_EQ(host->writes_move_times(dir.path("missing"), &moved).host_error, ENOENT);
}

TEST(PosixHost, MakesAPrivateFolderAndGoesIntoAFolderWithItsDrivesKept) {
  fw::testing::TempDir dir;
  dir.write("MINE.DAT", "mine");
  std::filesystem::create_directory(dir.path("drive"));
  dir.write("drive/ON-A.DAT", "a");
  fw::testing::InDirectory here(dir.dir());
  auto host = make_posix_host({{'A', "drive"}}, "procs", "/nowhere");
  EXPECT_EQ(host->temporary_folder(), "/nowhere");
  std::unique_ptr<PrivateFolder> folder;
  EXPECT_EQ(host->make_private_folder(dir.path("NONE"), &folder).host_error, ENOENT);
  ASSERT_TRUE(host->make_private_folder(dir.dir(), &folder).ok());
  struct stat info;
  ASSERT_EQ(stat(folder->path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  MediumFacts medium;
  EXPECT_TRUE(host->folder_medium(folder->path(), &medium).ok());
  EXPECT_EQ(host->folder_medium(dir.path("MINE.DAT"), &medium).error, fw::dos::kPathNotFound);

  fw::FileSystem& handed_out = host->file_system();
  ASSERT_TRUE(host->go_into(folder->path()).ok());
  FileFacts facts;
  EXPECT_TRUE(host->facts("A:\\ON-A.DAT", &facts).ok()) << "drive A: still leads to " << dir.path("drive");
  int handle = -1;
  ASSERT_TRUE(handed_out.open_input("A:\\ON-A.DAT", fw::Share::kDenyNone, &handle).ok())
      << "the file services handed out before lead where the host's do now";
  EXPECT_TRUE(handed_out.close(handle).ok());
  EXPECT_EQ(host->own_procedures(), dir.path("procs"));
  EXPECT_EQ(host->go_into(dir.path("NONE")).host_error, ENOENT);
  ASSERT_TRUE(host->make_link(dir.path("MINE.DAT"), folder->path() + "/LINK").ok());
  host.reset();
  const std::string made = folder->path();
  std::filesystem::current_path(dir.dir());
  folder.reset();
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_EQ(dir.read("MINE.DAT"), "mine");
}

// What a job asks of its host beyond the files: a copy made only where
// its name is free, the current folder, and the environment its front end
// inherits, each failing with the host's error.
TEST(PosixHost, CopiesAFileNewTellsTheCurrentFolderAndSetsTheEnvironment) {
  fw::testing::TempDir dir;
  dir.write("MINE.DAT", "mine");
  dir.write("TAKEN.DAT", "taken");
  auto host = host_on(dir);
  EXPECT_TRUE(host->copy_file(dir.path("MINE.DAT"), dir.path("COPY.DAT")).ok());
  EXPECT_EQ(dir.read("COPY.DAT"), "mine");
  EXPECT_EQ(host->copy_file(dir.path("MINE.DAT"), dir.path("TAKEN.DAT")).host_error, EEXIST);
  EXPECT_EQ(dir.read("TAKEN.DAT"), "taken");
  EXPECT_EQ(host->copy_file(dir.path("NONE.DAT"), dir.path("OTHER.DAT")).host_error, ENOENT);

  std::string here;
  ASSERT_TRUE(host->current_folder(&here).ok());
  EXPECT_EQ(here, std::filesystem::current_path().string());

  const std::string variable = "DISKETTE_SECTIONS_HOST_TEST";
  const std::string value = "a value";
  ASSERT_TRUE(host->set_environment(variable, &value).ok());
  EXPECT_EQ(host->environment(variable), value);
  ASSERT_TRUE(host->set_environment(variable, nullptr).ok());
  EXPECT_EQ(host->environment(variable), std::nullopt);
  EXPECT_EQ(host->set_environment("A=B", &value).host_error, EINVAL);
}

// A diskette's file is opened only as the regular file it is: a link or a
// FIFO put in its place after its name was examined is refused unread
// (and without waiting), never followed; a file is read through the handle.
TEST(PosixHost, OpensAFileOfTheDisketteOnlyAsTheRegularFileOpened) {
  fw::testing::TempDir dir;
  dir.write("FILSEC1.DAT", "section");
  dir.write("ELSEWHERE", "not of the diskette");
  auto host = host_on(dir);
  FileFacts facts;
  ASSERT_TRUE(host->name_facts("A:\\FILSEC2.DAT", &facts).error == fw::dos::kFileNotFound);
  ASSERT_EQ(symlink(dir.path("ELSEWHERE").c_str(), dir.path("FILSEC2.DAT").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.path("FILSEC3.DAT").c_str(), 0600), 0);
  int handle = -1;
  EXPECT_EQ(host->open_foreign("A:\\FILSEC2.DAT", &handle).host_error, ELOOP);
  EXPECT_EQ(host->open_foreign("A:\\FILSEC3.DAT", &handle).error, fw::dos::kAccessDenied);
  EXPECT_EQ(host->open_foreign("A:\\FILSEC4.DAT", &handle).error, fw::dos::kFileNotFound);
  ASSERT_TRUE(host->open_foreign("a:\\filsec1.dat", &handle).ok());
  char bytes[16];
  size_t got = 0;
  ASSERT_TRUE(host->file_system().read(handle, bytes, sizeof bytes, &got).ok());
  EXPECT_EQ(std::string(bytes, got), "section");
  EXPECT_TRUE(host->file_system().close(handle).ok());
}

// A folder is held by one run at a time, and free again once the hold
// goes; a lock on a file in it is no hold on the folder. A folder's names
// sync, and a folder that is not there fails with the host's error.
TEST(PosixHost, HoldsAFolderForOneRunAndSyncsItsNames) {
  fw::testing::TempDir dir;
  dir.write("FILSEC1.DAT", "section");
  auto host = host_on(dir);
  int file = open(dir.path("FILSEC1.DAT").c_str(), O_RDWR);
  ASSERT_EQ(flock(file, LOCK_EX), 0) << "a batch program's lock on its file";
  std::unique_ptr<FolderHold> first, second;
  ASSERT_TRUE(host->hold_folder("A:", &first).ok());
  fw::FsStatus refused = host->hold_folder("A:", &second);
  EXPECT_EQ(refused.error, fw::dos::kSharingViolation);
  EXPECT_EQ(refused.host_error, EWOULDBLOCK);
  EXPECT_EQ(second, nullptr);
  first.reset();
  EXPECT_TRUE(host->hold_folder("A:", &second).ok());
  close(file);
  EXPECT_TRUE(host->sync_folder("A:").ok());
  EXPECT_EQ(host->hold_folder("A:\\NONE", &first).host_error, ENOENT);
  EXPECT_EQ(host->sync_folder("A:\\NONE").host_error, ENOENT);
}

// Only a regular file that may be run counts as an executable.
TEST(PosixHost, ListsAFolderTellingWhichNamesCanBeRun) {
  fw::testing::TempDir dir;
  dir.write("RUNS", "");
  dir.write("READS", "");
  chmod(dir.path("RUNS").c_str(), 0755);
  chmod(dir.path("READS").c_str(), 0644);
  mkdir(dir.path("FOLDER").c_str(), 0755);
  auto host = host_on(dir);
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(host->list_folder(dir.dir(), &entries).ok());
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name + (entries[0].executable ? "+" : "-"), "FOLDER-");
  EXPECT_EQ(entries[1].name + (entries[1].executable ? "+" : "-"), "READS-");
  EXPECT_EQ(entries[2].name + (entries[2].executable ? "+" : "-"), "RUNS+");
  EXPECT_EQ(host->list_folder(dir.path("none"), &entries).host_error, ENOENT);
  EXPECT_EQ(host->own_procedures(), dir.path("procs"));
}

// A program's exit status, with and without a tick; one that cannot start
// fails with the host's error.
TEST(PosixHost, RunsAProgramToItsEnd) {
  fw::testing::TempDir dir;
  auto host = host_on(dir);
  int status = -1;
  ChildProcesses& children = host->children();
  ASSERT_TRUE(children.run("/bin/false", {}, ChildStreams::kInherited, {}, false, &status).ok());
  EXPECT_EQ(status, 1);
  int ticks = 0;
  ASSERT_TRUE(children
                  .run(
                      "/bin/true", {}, ChildStreams::kNullDevice, [&] { ++ticks; }, false, &status)
                  .ok());
  EXPECT_EQ(status, 0);
  fw::FsStatus missing = children.run(dir.path("none"), {}, ChildStreams::kInherited, {}, false, &status);
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.host_error, ENOENT);
}

}  // namespace
}  // namespace procedures
