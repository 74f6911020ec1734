// The jobs the Linux way: divide-job FILE and combine-job --rebuild and
// --check with the built programs on real folders standing for diskettes:
// any name round-trips, a wrong diskette is said for what it holds and
// asked for again, a rebuild goes on where it stopped, bad arguments write
// nothing, and nothing of the operator's is ever touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/session.h"
#include "tests/support/small_medium.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using e2e::Scratch;
using e2e::Session;

// A full section is 1106944 bytes, which is 2162 records of 512. The tests size their inputs from
// it: 2 * kSection + 3 makes three sections, the last holding 3 bytes of the file. Some expected
// messages carry the number in digits, so they must change with it.
constexpr size_t kSection = 1106944;
// Sent after each field of a form when the tests type one through standard input. Two in a row
// send nothing for the field between them.
const std::string kFieldExit = "\x05";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The operator's folder (here), drive A: (a folder that takes every section
// side by side, or one diskette's files at a time), the join side (there)
// and TMPDIR, where the jobs make their private folders.
struct Desk {
  // Holds every folder and file of a test. The relative paths given to s.read, s.write and s.path
  // start at its root.
  Scratch s;
  Desk() {
    for (const char* dir : {"here", "A", "there", "tmp"}) s.make_dir(dir);
  }
  std::string a() const { return s.path("A"); }
  // The jobs see drive A: only through DOS_DRIVE_A. TMPDIR points at a folder nothing else here
  // writes to, which is what lets no_private_folder_left judge by emptiness alone.
  std::vector<std::string> env() const { return {"DOS_DRIVE_A=" + a(), "TMPDIR=" + s.path("tmp")}; }
  // The default input is eight Enters, enough for the diskette prompts of the tests that rely on
  // it. With every section side by side in drive A: no diskette has to be changed, so a plain run
  // can stand in for an operator. Tests that must change diskettes midway use a Session instead.
  e2e::Result run(const std::string& job, const std::vector<std::string>& args, const std::string& dir = "here",
                  const std::string& input = std::string(8, '\n')) const {
    return e2e::run(job, args, s.path(dir), input, env());
  }
  // Holds before a job and must hold again after it, whether it succeeded, was refused or was
  // stopped.
  bool no_private_folder_left() const { return fs::is_empty(s.path("tmp")); }

  // Every file of drive A: moved to the folders of their diskettes
  // (disk1, disk2 ...), and diskette n, or another folder, put in.
  void sort_diskettes(const std::string& prefix = "disk") const {
    // Empties drive A: as it goes, so a second divide can follow without its FILSECn files landing
    // on those of the first.
    for (const auto& entry : fs::directory_iterator(a())) {
      std::string name = entry.path().filename().string();  // FILSECn.XXX
      // Character 6 of the name is the section's digit: FILSEC2.DAT goes to disk2 with the default
      // prefix, or to other2 with the prefix "other". The three files of a section, DAT, SUM and
      // JOB, share the digit and so stay together.
      std::string disk = s.path(prefix + name.substr(6, 1));
      fs::create_directories(disk);
      fs::rename(entry.path(), disk + "/" + name);
    }
  }
  // Changes what the folder holds and not the folder itself, so the path a running job was given
  // stays good. The files are copied, so the same diskette can be put in again later. An empty
  // name leaves the drive with nothing in it. Call it only while the job waits at a prompt, or the
  // job could read a half-filled drive.
  void put_in(const std::string& disk) const {
    for (const auto& entry : fs::directory_iterator(a())) fs::remove_all(entry.path());
    if (disk.empty()) return;
    for (const auto& entry : fs::directory_iterator(s.path(disk)))
      fs::copy(entry.path(), a() + "/" + entry.path().filename().string());
  }

  // The file's bytes of every file in a folder, by name.
  std::map<std::string, std::string> files_in(const std::string& dir) const {
    // Two of these maps are equal only if both the names and the bytes agree, so one comparison
    // shows a file added, removed or changed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(s.path(dir)))
      files[entry.path().filename().string()] = s.read(dir + "/" + entry.path().filename().string());
    return files;
  }
};

// ---- Names: any host path, the file's own name kept and given back.

TEST(LinuxJobs, AnyNameRoundTripsUnderItsOwnName) {
  // The sizes give one, two and three sections. The last is not a multiple of 512, so the rebuild
  // must also give back the exact length.
  struct {
    const char* file;  // under here
    bool absolute;     // given as an absolute path, else relative to here
    const char* name;  // what the job record keeps and the rebuild writes
    size_t size;
  } cases[] = {
      {"small.dat", false, "small.dat", 700},
      {"sub/dir/mydatafile.bin", false, "mydatafile.bin", kSection + 512},
      {"A Long Name, With Blanks.archive.tar", true, "A Long Name, With Blanks.archive.tar", 2 * kSection + 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Desk d;
    const std::string original = e2e::pattern(c.size, 4);
    // The second case lies two folders down, and these must exist before the file is written.
    fs::create_directories(fs::path(d.s.path("here/" + std::string(c.file))).parent_path());
    d.s.write("here/" + std::string(c.file), original);
    const std::string path = c.absolute ? d.s.path("here/" + std::string(c.file)) : c.file;

    e2e::Result divided = d.run("divide-job", {path});
    ASSERT_EQ(divided.status, 0) << divided.out << divided.err;
    // The line breaks on both sides make the whole line count: for sub/dir/mydatafile.bin the
    // record must say mydatafile.bin, with no folder before it.
    EXPECT_TRUE(contains(d.s.read("A/FILSEC1.JOB"), "\nFILE " + std::string(c.name) + "\n"));
    EXPECT_TRUE(contains(divided.out, "and run: combine-job --rebuild")) << divided.out;

    e2e::Result rebuilt = d.run("combine-job", {"--rebuild"}, "there");
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.out << rebuilt.err;
    EXPECT_TRUE(
        contains(rebuilt.out, std::string(c.name) + " rebuilt: " + std::to_string(c.size) + " bytes, checksum matches"))
        << rebuilt.out;
    // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes of file contents.
    EXPECT_TRUE(d.s.read("there/" + std::string(c.name)) == original);
    EXPECT_TRUE(d.no_private_folder_left());
  }
}

// ---- A rebuild in one run, diskette after diskette.

// A divided BIG.DAT of three sections on disk1..disk3, and OTHER.DAT of
// another job on other1..other2.
struct TwoJobs : Desk {
  // 2218888 bytes: two full sections and a third of 5000 bytes. It is set before the constructor's
  // body runs, which writes it to disk.
  std::string big = e2e::pattern(2 * kSection + 5000, 7);
  TwoJobs() {
    s.write("here/BIG.DAT", big);
    s.write("here/OTHER.DAT", e2e::pattern(kSection + 10, 8));
    // Both jobs name their files FILSECn, so each is sorted off drive A: before the next is
    // divided. EXPECT is used because the ASSERT macros return from the function and cannot stand
    // in a constructor.
    EXPECT_EQ(run("divide-job", {"OTHER.DAT"}).status, 0);
    sort_diskettes("other");
    EXPECT_EQ(run("divide-job", {"BIG.DAT"}).status, 0);
    sort_diskettes("disk");
    // A copy of diskette 2 whose section has one byte changed.
    fs::copy(s.path("disk2"), s.path("damaged2"));
    std::string section = s.read("damaged2/FILSEC2.DAT");
    // Flipping one bit is sure to change the byte and leaves the length as it was, so the size
    // gives nothing away and only the checksum can tell. The SUM and JOB files beside it are still
    // those of the good section.
    section[1000] = static_cast<char>(section[1000] ^ 1);
    s.write("damaged2/FILSEC2.DAT", section);
  }
};

TEST(LinuxJobs, AWrongDisketteIsSaidForWhatItHoldsAndAskedForAgain) {
  TwoJobs d;
  struct {
    const char* disk;  // put in when diskette 2 is asked for
    const char* says;
  } wrong[] = {
      {"", "this diskette holds no section"},
      {"disk3", "this diskette holds section 3 of 3 of BIG.DAT"},
      {"disk1", "this diskette holds section 1 of 3 of BIG.DAT"},
      {"other2", "this diskette holds a section of another job (OTHER.DAT)"},
      {"damaged2",
       "FILSEC2.DAT was not joined; insert another copy of diskette 2, or stop with S and remake it on the machine "
       "that holds BIG.DAT with: divide-job --diskette=2 BIG.DAT"},
  };
  Session rebuild("combine-job", {"--rebuild"}, d.s.path("there"), d.env());
  ASSERT_TRUE(rebuild.wait_for("Insert diskette 1 in drive A: and press Enter")) << rebuild.output();
  d.put_in("disk1");
  rebuild.send("\n");
  const std::string second = "Insert diskette 2 of 3 (FILSEC2.DAT of BIG.DAT) in drive A: and press Enter";
  ASSERT_TRUE(rebuild.wait_for(second)) << rebuild.output();
  for (const auto& w : wrong) {
    d.put_in(w.disk);
    rebuild.send("\n");
    ASSERT_TRUE(rebuild.wait_for(w.says)) << w.disk << "\n" << rebuild.output();
    ASSERT_TRUE(rebuild.wait_for(second)) << w.disk << "\n" << rebuild.output();
    EXPECT_EQ(d.s.read("there/BIG.DAT").size(), kSection) << "only section 1 is joined after " << w.disk;
  }
  d.put_in("disk2");
  rebuild.send("\n");
  ASSERT_TRUE(rebuild.wait_for("Insert diskette 3 of 3 (FILSEC3.DAT of BIG.DAT)")) << rebuild.output();
  d.put_in("disk3");
  rebuild.send("\n");
  EXPECT_EQ(rebuild.finish(), 0) << rebuild.output();
  EXPECT_TRUE(
      contains(rebuild.output(), "BIG.DAT rebuilt: " + std::to_string(d.big.size()) + " bytes, checksum matches"))
      << rebuild.output();
  EXPECT_TRUE(d.s.read("there/BIG.DAT") == d.big);
  EXPECT_TRUE(d.no_private_folder_left());
}

TEST(LinuxJobs, ARebuildGoesOnWhereItStoppedAndRefusesAnyOtherFile) {
  TwoJobs d;
  d.put_in("disk1");
  // Stopped with S at diskette 2: section 1 stays, and the next run goes on.
  e2e::Result first = d.run("combine-job", {"--rebuild", "--to=../here/copy of big"}, "there", "\nS\n");
  EXPECT_EQ(first.status, 4) << first.out << first.err;
  EXPECT_TRUE(d.s.read("here/copy of big") == d.big.substr(0, kSection));
  EXPECT_TRUE(d.no_private_folder_left());

  // Run again, and with a to-file of whole sections and part of the next,
  // or part of the first (a join cut off when the machine stopped, whose
  // part goes once the diskette of that section shows it is its start):
  // each goes on, whichever diskette of the job is put in first.
  struct {
    const char* to;
    std::string before;  // "" as the stopped run left it
    const char* first;   // the diskette put in first
    const char* says;
  } resumes[] = {
      {"copy of big", "", "disk2", "already holds section 1 of 3 of this job; going on with section 2"},
      {"cut off", d.big.substr(0, kSection + 4096), "disk2", "held 4096 bytes of a join of section 2 that was cut off"},
      {"half", d.big.substr(0, kSection / 2), "disk1", "held 553472 bytes of a join of section 1 that was cut off"},
  };
  for (const auto& r : resumes) {
    SCOPED_TRACE(r.to);
    if (!r.before.empty()) d.s.write("here/" + std::string(r.to), r.before);
    d.put_in(r.first);
    Session again("combine-job", {"--rebuild", "--to=../here/" + std::string(r.to)}, d.s.path("there"), d.env());
    ASSERT_TRUE(again.wait_for("Insert diskette 1 in drive A: and press Enter")) << again.output();
    again.send("\n");
    ASSERT_TRUE(again.wait_for(r.says)) << again.output();
    for (int n = 2; n <= 3; ++n) {
      if ("disk" + std::to_string(n) == r.first) continue;
      ASSERT_TRUE(again.wait_for("Insert diskette " + std::to_string(n) + " of 3")) << again.output();
      d.put_in("disk" + std::to_string(n));
      again.send("\n");
    }
    EXPECT_EQ(again.finish(), 0) << again.output();
    EXPECT_TRUE(d.s.read("here/" + std::string(r.to)) == d.big);
  }

  // A file that is not the start of this job is left as it is.
  struct {
    const char* name;
    std::string bytes;
  } others[] = {
      {"notes.txt", "the operator's own notes\n"},
      {"other.dat", d.s.read("other1/FILSEC1.DAT")},
  };
  for (const auto& other : others) {
    d.s.write("there/" + std::string(other.name), other.bytes);
    d.put_in("disk1");
    e2e::Result refused = d.run("combine-job", {"--rebuild", std::string("--to=") + other.name}, "there");
    EXPECT_EQ(refused.status, 1) << other.name << refused.out << refused.err;
    EXPECT_TRUE(
        contains(refused.err, std::string(other.name) + " exists and does not hold the first sections of this job"))
        << refused.err;
    EXPECT_TRUE(d.s.read("there/" + std::string(other.name)) == other.bytes) << other.name;
  }
}

// A second rebuild into the same folder is refused while the first is at
// work, before it changes anything: a to-file of its own there, or the
// first one's to-file in another folder, the two started from two current
// folders (each job works in a private folder of its own, so only the
// to-file's folder can keep them apart).
struct SecondRebuild {
  const char* name;
  const char* first_to;  // "" the divided file's own name, in the first one's current folder
  const char* dir;       // the second one's current folder
  const char* to;        // its --to, from there
  const char* says;      // on standard error; nullptr: the exit status and the files tell
};

TEST(LinuxJobs, OneRebuildAtATimeInAFolder) {
  // clang-format off
  const SecondRebuild cases[] = {
      {"another to-file there", "", "there", "OTHER.DAT", "another rebuild is at work in the folder of OTHER.DAT"},
      {"the same to-file, from another current folder", "../data/BIG.DAT", "here", "../data/BIG.DAT", nullptr},
  };
  // clang-format on
  for (const SecondRebuild& c : cases) {
    SCOPED_TRACE(c.name);
    TwoJobs d;
    d.s.make_dir("data");
    d.put_in("disk1");
    std::vector<std::string> first_args = {"--rebuild"};
    if (*c.first_to) first_args.push_back(std::string("--to=") + c.first_to);
    const std::string first_to = std::string("there/") + (*c.first_to ? c.first_to : "BIG.DAT");
    Session first("combine-job", first_args, d.s.path("there"), d.env());
    ASSERT_TRUE(first.wait_for("Insert diskette 1 in drive A:")) << first.output();
    first.send("\n");
    ASSERT_TRUE(first.wait_for("Insert diskette 2 of 3")) << first.output();
    const std::string held = d.s.read(first_to);
    ASSERT_EQ(held.size(), kSection);
    const std::string second_to = std::string(c.dir) + "/" + c.to;
    const bool second_to_there = d.s.exists(second_to);
    e2e::Result second = d.run("combine-job", {"--rebuild", std::string("--to=") + c.to}, c.dir, "\n");
    EXPECT_EQ(second.status, 1) << second.out << second.err;
    if (c.says) {
      EXPECT_TRUE(contains(second.err, c.says)) << second.err;
    }
    EXPECT_EQ(d.s.exists(second_to), second_to_there) << second.out << second.err;
    first.send("S\n");
    EXPECT_EQ(first.finish(), 4) << first.output();
    EXPECT_TRUE(d.s.read(first_to) == held);
  }
}

// A job ended by SIGTERM, SIGHUP or SIGINT at a prompt takes its private
// folder with it, and what it had done stays; then it dies of the signal,
// so that whatever started it sees the signal and not a status.
TEST(LinuxJobs, ASignalAtAPromptEndsTheJobAndItsPrivateFolderGoes) {
  struct {
    const char* job;
    std::vector<std::string> args;
    const char* dir;
    const char* prompt;  // where the signal comes
    const char* says;
  } runs[] = {
      {"divide-job",
       {"BIG.DAT"},
       "here",
       "Insert diskette 2 of 2 in drive A:",
       "divide-job: stopped: FILSEC1.DAT is on its diskette; FILSEC2.DAT is not written"},
      {"combine-job",
       {"--rebuild"},
       "there",
       "Insert diskette 2 of 2 (FILSEC2.DAT of BIG.DAT)",
       "combine-job: interrupted: BIG.DAT holds section 1 of 2; run the same command again to go on"},
  };
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    Desk d;
    const std::string original = e2e::pattern(kSection + 100, 2);
    d.s.write("here/BIG.DAT", original);
    for (const auto& r : runs) {
      SCOPED_TRACE(std::string(r.job) + " at signal " + std::to_string(signal_number));
      int input[2];
      ASSERT_EQ(pipe(input), 0);
      std::string out = d.s.path("out.txt");
      pid_t child = fork();
      if (child == 0) {
        dup2(input[0], 0);
        close(input[1]);
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        e2e::exec_in_child(r.job, r.args, d.s.path(r.dir), d.env());
      }
      close(input[0]);
      ASSERT_TRUE(e2e::eventually([&] { return contains(d.s.read("out.txt"), "Insert diskette 1"); }))
          << d.s.read("out.txt");
      ASSERT_EQ(write(input[1], "\n", 1), 1);
      ASSERT_TRUE(e2e::eventually([&] { return contains(d.s.read("out.txt"), r.prompt); })) << d.s.read("out.txt");
      EXPECT_FALSE(d.no_private_folder_left()) << "the work files wait in the private folder";
      kill(child, signal_number);
      int status = 0;
      waitpid(child, &status, 0);
      close(input[1]);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << d.s.read("out.txt");
      EXPECT_TRUE(contains(d.s.read("out.txt"), r.says)) << d.s.read("out.txt");
      EXPECT_TRUE(d.no_private_folder_left());
    }
    EXPECT_TRUE(d.s.read("A/FILSEC1.DAT") == original.substr(0, kSection)) << "the diskette written stays";
    EXPECT_TRUE(d.s.read("there/BIG.DAT") == original.substr(0, kSection)) << "the section joined stays";
  }
}

// ---- One diskette again, and the check of a set.

TEST(LinuxJobs, OneLostDisketteIsWrittenAgainAlone) {
  Desk d;
  const std::string original = e2e::pattern(2 * kSection + 77, 5);
  d.s.write("here/BIG.DAT", original);
  ASSERT_EQ(d.run("divide-job", {"--drive-type=4", "BIG.DAT"}).status, 0);
  // The full set before anything is lost, against which every file is compared after the second
  // divide.
  const std::map<std::string, std::string> whole = d.files_in("A");
  for (const char* extension : {"DAT", "SUM", "JOB"}) fs::remove(d.a() + "/FILSEC2." + extension);
  // Serves as a marker: if the second divide wrote more than diskette 2, this file would come
  // back.
  fs::remove(d.a() + "/FILSEC3.SUM");  // the others are left alone: this stays missing

  e2e::Result again = d.run("divide-job", {"--diskette=2", "--drive-type=4", "BIG.DAT"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_TRUE(contains(again.out, "FILSEC2.DAT of BIG.DAT written to diskette 2 of 3")) << again.out;
  EXPECT_FALSE(contains(again.out, "FILSEC1.DAT written")) << again.out;
  std::map<std::string, std::string> now = d.files_in("A");
  EXPECT_EQ(now.count("FILSEC3.SUM"), 0u);
  // Covers the files written again as well as those left alone. A name that was not in the first
  // set makes at() throw, which fails the test.
  for (const auto& [name, bytes] : now) EXPECT_TRUE(bytes == whole.at(name)) << name;

  // Proves that FILSEC2 is back and good, and also that a rebuild does not need FILSEC3.SUM, which
  // is still missing.
  e2e::Result rebuilt = d.run("combine-job", {"--rebuild"}, "there");
  EXPECT_EQ(rebuilt.status, 0) << rebuilt.out << rebuilt.err;
  EXPECT_TRUE(d.s.read("there/BIG.DAT") == original);
}

TEST(LinuxJobs, TheCheckSaysOfEachDisketteWhatIsWrong) {
  struct {
    const char* name;
    void (*spoil)(const Desk&);
    int status;
    std::vector<std::string> says;
  } cases[] = {
      {"whole", [](const Desk&) {}, 0, {"all 3 diskettes of BIG.DAT are whole"}},
      {"a byte changed",
       [](const Desk& d) {
         std::string section = d.s.read("A/FILSEC2.DAT");
         section[5] = 'x';
         d.s.write("A/FILSEC2.DAT", section);
       },
       1,
       {"diskette 2 of 3 (FILSEC2.DAT of BIG.DAT): FILSEC2.DAT is damaged",
        "diskette 2 of 3 of BIG.DAT is not whole; remake it on the machine that holds BIG.DAT with: "
        "divide-job --diskette=2 BIG.DAT"}},
      {"cut short and a wrong checksum file",
       [](const Desk& d) {
         d.s.write("A/FILSEC1.DAT", d.s.read("A/FILSEC1.DAT").substr(0, 512));
         d.s.write("A/FILSEC3.SUM", std::string(64, '0') + "  FILSEC3.DAT\n");
       },
       1,
       {"FILSEC1.DAT is 512 bytes, the section's checksum record says 1106944",
        "FILSEC3.SUM gives another checksum than the section's checksum record",
        "diskettes 1 and 3 of 3 of BIG.DAT are not whole; remake them on the machine that holds BIG.DAT with: "
        "divide-job --diskette=1 BIG.DAT and divide-job --diskette=3 BIG.DAT"}},
      {"a job record gone",
       [](const Desk& d) { fs::remove(d.a() + "/FILSEC2.JOB"); },
       1,
       {"diskette 2 of 3 (FILSEC2.DAT of BIG.DAT): its checksum record FILSEC2.JOB is missing"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desk d;
    d.s.write("here/BIG.DAT", e2e::pattern(2 * kSection + 999, 3));
    ASSERT_EQ(d.run("divide-job", {"BIG.DAT"}).status, 0);
    const std::string before = d.s.read("here/BIG.DAT");
    c.spoil(d);
    e2e::Result check = d.run("combine-job", {"--check"}, "there");
    EXPECT_EQ(check.status, c.status) << check.out << check.err;
    for (const std::string& line : c.says) EXPECT_TRUE(contains(check.out + check.err, line)) << check.out << check.err;
    EXPECT_TRUE(fs::is_empty(d.s.path("there"))) << "the check joins nothing";
  }
}

// ---- Bad arguments: the message, exit 1, nothing written anywhere.

TEST(LinuxJobs, BadArgumentsAreRefusedAndWriteNothing) {
  struct {
    const char* job;
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {"divide-job", {"--drive-type=5", "BIG.DAT"}, "divide-job: INVALID FLOPPY DRIVE TYPE SELECTED"},
      {"divide-job", {"--drive-type=1"}, "divide-job: FROM FILENAME CANNOT BE BLANK"},
      {"divide-job", {"--diskette=3", "BIG.DAT"}, "BIG.DAT has 2 sections, no section 3; nothing was written"},
      {"divide-job", {"--diskette=x", "BIG.DAT"}, "--diskette is the number of a section, 1 to 6"},
      {"divide-job", {"missing.dat"}, "missing.dat cannot be divided: No such file or directory"},
      {"divide-job", {"sub"}, "sub is not a file"},
      {"divide-job", {"HUGE.DAT"}, "HUGE.DAT is 9999873 bytes: 1 byte more than six sections hold"},
      {"divide-job", {"BIG.DAT", "HUGE.DAT"}, "one FILE to divide, not two"},
      {"divide-job", {"--size=2", "BIG.DAT"}, "unknown option --size=2"},
      {"combine-job", {"--check", "--to=x"}, "--check joins nothing"},
      {"combine-job", {"--to=x"}, "--to goes with --rebuild"},
      {"combine-job", {"--rebuild", "--check"}, "--rebuild and --check do not go together"},
      {"combine-job", {"--rebuild", "--to="}, "TO FILENAME CANNOT BE BLANK"},
  };
  // One desk serves every row. That works because each row must leave it exactly as it was, which
  // the checks in the loop make sure of.
  Desk d;
  d.s.make_dir("here/sub");
  // One byte over a section, so it has two sections and --diskette=3 is one too many.
  d.s.write("here/BIG.DAT", e2e::pattern(kSection + 1, 9));
  // One byte over the limit of 9999872, which is 19531 records of 512. That limit is not six times
  // kSection, which would be only 6641664.
  d.s.write("here/HUGE.DAT", std::string(9999873, 'h'));
  const std::map<std::string, std::string> here = d.files_in("here");
  // The combine-job rows run in this folder too, so a to-file made by mistake would show up in the
  // comparison of here.
  for (const auto& c : cases) {
    e2e::Result refused = d.run(c.job, c.args);
    EXPECT_EQ(refused.status, 1) << c.says << refused.out << refused.err;
    EXPECT_TRUE(contains(refused.err, c.says)) << refused.err;
    EXPECT_TRUE(d.files_in("here") == here) << c.says;
    EXPECT_TRUE(fs::is_empty(d.a())) << c.says;
    EXPECT_TRUE(d.no_private_folder_left()) << c.says;
  }
}

// ---- Nothing of the operator's is touched: files of the work files' names
// planted in both folders stay as they were, whichever form of the jobs runs.

TEST(LinuxJobs, TheOperatorsFilesOfTheWorkFilesNamesStayAsTheyWere) {
  Desk d;
  const std::string original = e2e::pattern(kSection + 4000, 6);
  d.s.write("here/BIG.DAT", original);
  for (const char* dir : {"here", "there"})
    for (const char* name : {"DVPARM.DAT", "DIV2.DAT", "DIV3.DAT", "CMB2.DAT", "FILSEC1.DAT", "FILSEC2.DAT",
                             "FILSEC6.DAT", "SPLITPAD.DAT", "DIRIN.DAT", "REBUILD.DAT", "DIVIDED.DAT"})
      d.s.write(std::string(dir) + "/" + name, std::string("the operator's own ") + name);
  // Taken after planting, so it covers BIG.DAT as well: a divide must leave its own source alone.
  const std::map<std::string, std::string> here = d.files_in("here");
  auto planted_there = d.files_in("there");

  // Four fields, then Enter to send the form, then four more Enters for the diskette prompts that
  // follow.
  const std::string divide_keys = "BIG.DAT" + kFieldExit + "C:\\DATA" + kFieldExit + "1" + kFieldExit + "1" +
                                  kFieldExit + "\r" + std::string(4, '\n');
  // Eight fields, the seventh left with nothing typed, then Enter for the form and one more for
  // the diskette. FILSEC1 and DAT name the section, BIG and DAT the to-file.
  const std::string combine_keys = "FILSEC1" + kFieldExit + "DAT" + kFieldExit + "512" + kFieldExit + "999999999" +
                                   kFieldExit + "BIG" + kFieldExit + "DAT" + kFieldExit + kFieldExit + "1" +
                                   kFieldExit + "\r\n";
  // The rows build on each other: the divides fill drive A:, and the joins and the check read from
  // it. The rebuild gets a name of its own, because the form's join has already left one section
  // in BIG.DAT.
  struct {
    const char* name;
    const char* job;
    std::vector<std::string> args;
    const char* dir;
    std::string input;
  } runs[] = {
      {"divide-job FILE", "divide-job", {"BIG.DAT"}, "here", std::string(4, '\n')},
      {"divide-job with the form", "divide-job", {}, "here", divide_keys},
      {"combine-job with the form", "combine-job", {}, "there", combine_keys},
      {"combine-job --check", "combine-job", {"--check"}, "there", std::string(4, '\n')},
      {"combine-job --rebuild", "combine-job", {"--rebuild", "--to=REBUILT.BIN"}, "there", std::string(4, '\n')},
  };
  for (const auto& r : runs) {
    e2e::Result result = d.run(r.job, r.args, r.dir, r.input);
    EXPECT_EQ(result.status, 0) << r.name << "\n" << result.out << result.err;
    // These words must not reach the operator in a run without --verbose.
    for (const char* line : {"ECHO", "CLS", "run-command-file"})
      EXPECT_FALSE(contains(result.out + result.err, line)) << r.name << ": " << result.out;
    EXPECT_TRUE(d.files_in("here") == here) << r.name;
    std::map<std::string, std::string> there = d.files_in("there");
    // The files the joins are meant to make are taken out before comparing. Erasing a name that is
    // not there does nothing, so the same lines suit the runs that make neither.
    there.erase("BIG.DAT");
    there.erase("REBUILT.BIN");
    EXPECT_TRUE(there == planted_there) << r.name;
    EXPECT_TRUE(d.no_private_folder_left()) << r.name;
  }
  // Also shows where the section came from: the planted FILSEC1.DAT in this folder was passed over
  // for the one in drive A:.
  EXPECT_TRUE(d.s.read("there/BIG.DAT") == original.substr(0, kSection)) << "the form joined section 1";
  EXPECT_TRUE(d.s.read("there/REBUILT.BIN") == original);
}

// Without drive A: the form's join takes the section from the current
// directory, as SYSCB2 does the DOS way: a section there is joined and left
// as it was, a link where the section should be is refused.
TEST(LinuxJobs, TheFormsJoinTakesTheSectionFromHereWithoutDriveA) {
  Desk d;
  const std::string original = e2e::pattern(3000, 12);
  d.s.write("here/BIG.DAT", original);
  ASSERT_EQ(d.run("divide-job", {"BIG.DAT"}).status, 0);
  for (const char* name : {"FILSEC1.DAT", "FILSEC1.SUM", "FILSEC1.JOB"})
    fs::copy(d.a() + "/" + name, d.s.path("there/") + name);
  const std::map<std::string, std::string> section = d.files_in("there");
  const std::string keys = "FILSEC1" + kFieldExit + "DAT" + kFieldExit + "512" + kFieldExit + "999999999" + kFieldExit +
                           "BIG" + kFieldExit + "DAT" + kFieldExit + kFieldExit + "1" + kFieldExit + "\r\n";
  const std::vector<std::string> without_a = {"TMPDIR=" + d.s.path("tmp")};
  e2e::Result joined = e2e::run("combine-job", {}, d.s.path("there"), keys, without_a);
  ASSERT_EQ(joined.status, 0) << joined.out << joined.err;
  EXPECT_TRUE(contains(joined.out, "BIG.DAT rebuilt: 3000 bytes, checksum matches")) << joined.out;
  EXPECT_TRUE(d.s.read("there/BIG.DAT") == original);
  std::map<std::string, std::string> there = d.files_in("there");
  there.erase("BIG.DAT");
  EXPECT_TRUE(there == section);
  EXPECT_TRUE(d.no_private_folder_left());

  // A to-file typed in small letters is named as the file is, never in the
  // capitals of the command line.
  const std::string small = "FILSEC1" + kFieldExit + "DAT" + kFieldExit + "512" + kFieldExit + "999999999" +
                            kFieldExit + "photos" + kFieldExit + "tar" + kFieldExit + kFieldExit + "1" + kFieldExit +
                            "\r\n";
  e2e::Result named = e2e::run("combine-job", {}, d.s.path("there"), small, without_a);
  ASSERT_EQ(named.status, 0) << named.out << named.err;
  EXPECT_TRUE(contains(named.out, "FILSEC1.DAT joined onto photos.tar, 3072 bytes (section 1 of 1)")) << named.out;
  EXPECT_TRUE(contains(named.out, "photos.tar rebuilt: 3000 bytes, checksum matches")) << named.out;
  EXPECT_FALSE(contains(named.out + named.err, "PHOTOS.TAR")) << named.out << named.err;
  EXPECT_TRUE(d.s.read("there/photos.tar") == original);
  fs::remove(d.s.path("there/photos.tar"));

  fs::remove(d.s.path("there/BIG.DAT"));
  fs::rename(d.s.path("there/FILSEC1.DAT"), d.s.path("here/elsewhere.dat"));
  fs::create_symlink(d.s.path("here/elsewhere.dat"), d.s.path("there/FILSEC1.DAT"));
  e2e::Result refused = e2e::run("combine-job", {}, d.s.path("there"), keys, without_a);
  EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
  EXPECT_TRUE(contains(refused.err, "FILSEC1.DAT is a symbolic link")) << refused.err;
  EXPECT_FALSE(d.s.exists("there/BIG.DAT"));
  EXPECT_TRUE(d.no_private_folder_left());
}

TEST(LinuxJobs, VerboseShowsTheStepsAndTheWorkFolder) {
  Desk d;
  d.s.write("here/BIG.DAT", e2e::pattern(3000, 1));
  e2e::Result divided = d.run("divide-job", {"--verbose", "BIG.DAT"});
  ASSERT_EQ(divided.status, 0) << divided.err;
  // The name of the folder itself is left open; the line must only show that it lies under TMPDIR.
  EXPECT_TRUE(contains(divided.out, "work folder: " + d.s.path("tmp") + "/")) << divided.out;
  e2e::Result rebuilt = d.run("combine-job", {"--rebuild", "--verbose"}, "there");
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  // The blank before .DAT belongs to the text as it is printed.
  EXPECT_TRUE(contains(rebuilt.out, "SYSCB2 INFILE1=FILSEC1.DAT,INFILE2=REBUILD .DAT")) << rebuilt.out;
  // The step counts whole records: 3000 bytes fill six of 512, which is 3072. The file given back
  // is cut to its own length afterwards.
  EXPECT_TRUE(contains(rebuilt.out + rebuilt.err, "FILSEC1.DAT joined onto BIG.DAT, 3072 bytes (section 1 of 1)"))
      << "the procedure's own lines";
}

// No line of the screen is wider than `columns`.
void expect_lines_within(const std::string& screen, size_t columns) {
  for (size_t at = 0; at < screen.size();) {
    size_t end = screen.find('\n', at);
    if (end == std::string::npos) end = screen.size();
    std::string line = screen.substr(at, end - at);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_LE(line.size(), columns) << line;
    at = end + 1;
  }
}

// In a terminal of 40 columns the lines break between words.
TEST(LinuxJobsTerminal, LinesBreakBetweenWordsAtTheTerminalsWidth) {
  if (!e2e::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  Desk d;
  d.s.write("here/BIG.DAT", e2e::pattern(3000, 1));
  const std::string job =
      "cd " + e2e::shell_quote(d.s.path("here")) + " && stty cols 40 && DOS_DRIVE_A=" + e2e::shell_quote(d.a()) +
      " TMPDIR=" + e2e::shell_quote(d.s.path("tmp")) + " " + e2e::shell_quote(e2e::bin_dir() + "/divide-job") +
      " BIG.DAT; echo \"job ended: $?\"; sleep 60";
  e2e::TmuxSession divide("linux-jobs-wrap", job, e2e::Window::k80x24);
  ASSERT_TRUE(divide.wait_for("press")) << divide.screen();
  divide.key("Enter");
  ASSERT_TRUE(divide.wait_for("job ended: 0")) << divide.screen();
  const std::string screen = divide.screen();
  expect_lines_within(screen, 40);
  EXPECT_TRUE(contains(screen, "Next: take the diskette to the other\n")) << screen;
  EXPECT_TRUE(contains(screen, "\nmachine and run: combine-job --rebuild")) << screen;
}

// Standard output to a log and standard error on the terminal: each is
// broken, or not, by what it is itself. The complaints break between words
// at the terminal's width; the log keeps whole lines.
TEST(LinuxJobsTerminal, ComplaintsBreakAtTheTerminalsWidthWhileTheLogKeepsWholeLines) {
  if (!e2e::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  Desk d;
  d.s.write("here/BIG.DAT", e2e::pattern(3000, 1));
  ASSERT_EQ(d.run("divide-job", {"BIG.DAT"}).status, 0);
  std::string section = d.s.read("A/FILSEC1.DAT");
  section[7] ^= 1;
  d.s.write("A/FILSEC1.DAT", section);
  const std::string job =
      "cd " + e2e::shell_quote(d.s.path("there")) + " && stty cols 40 && DOS_DRIVE_A=" + e2e::shell_quote(d.a()) +
      " TMPDIR=" + e2e::shell_quote(d.s.path("tmp")) + " " + e2e::shell_quote(e2e::bin_dir() + "/combine-job") +
      " --check > ../log.txt; echo \"job ended: $?\"; sleep 60";
  e2e::TmuxSession check("linux-jobs-wrap-errors", job, e2e::Window::k80x24);
  // The prompt for diskette 1 is on the terminal (broken at its width), not in the log.
  ASSERT_TRUE(check.wait_for("Insert diskette 1 in drive A: and press\nEnter")) << check.screen();
  check.key("Enter");
  ASSERT_TRUE(check.wait_for("job ended: 1")) << check.screen();
  const std::string screen = check.screen();
  expect_lines_within(screen, 40);
  EXPECT_TRUE(contains(screen, "\nremake it on the machine that holds\nBIG.DAT with: divide-job --diskette=1\n"))
      << screen;
  // A check that finds damage has no result to log: its prompt and its
  // complaint are the dialogue, on the terminal.
  EXPECT_EQ(d.s.read("log.txt"), "");
}

// ---- The journey on real FAT12 diskette images (mkfs.fat -C IMG 1440),
// mounted with fusefat as an operator would, one image in drive A: at a
// time. A FUSE medium that tells no size is written without the free-space
// check, and read back all the same.

// Drive A: as a mount point that takes one image at a time.
class ImageDrive {
 public:
  explicit ImageDrive(std::string mount_point) : mount_point_(std::move(mount_point)) {}
  // In the test the drive is declared after the Desk, so it is destroyed first and nothing is
  // still mounted when the Desk goes.
  ~ImageDrive() { take_out(); }
  static bool available() {
    // All three programs and the FUSE device must be there. That does not prove that mounting is
    // allowed, so the test still tries one mount before it relies on it.
    return std::system(
               "{ command -v fusefat && command -v fusermount && command -v mkfs.fat; } >/dev/null && "
               "test -e /dev/fuse") == 0;
  }
  static bool format(const std::string& image) {
    // The option -C makes the image file, and 1440 counts blocks of 1024 bytes: 1474560 bytes in
    // all, room for a full section and its two small files.
    return std::system(("mkfs.fat -C " + e2e::shell_quote(image) + " 1440 >/dev/null").c_str()) == 0;
  }
  bool put_in(const std::string& image) {
    // The old image goes first, so at most one is mounted at a time. The job must be waiting at a
    // prompt, as a mount with open files is busy and cannot be taken out.
    take_out();
    // The option rw+ mounts for writing, which the divide needs.
    inserted_ = std::system(("fusefat -o rw+ " + e2e::shell_quote(image) + " " + e2e::shell_quote(mount_point_) +
                             " >/dev/null 2>&1")
                                .c_str()) == 0;
    return inserted_;
  }
  void take_out() {
    // The result is dropped, since the destructor calls this too and could do nothing about a
    // failure.
    if (inserted_) (void)!std::system(("fusermount -u " + e2e::shell_quote(mount_point_)).c_str());
    inserted_ = false;
  }

 private:
  std::string mount_point_;
  bool inserted_ = false;
};

TEST(LinuxJobsFat12, TheJourneyOnRealDisketteImages) {
  if (!ImageDrive::available()) GTEST_SKIP() << "fusefat, fusermount or mkfs.fat is missing";
  Desk d;
  // Two sections, the second of 300000 bytes, so the journey needs a change of diskette both ways.
  const std::string original = e2e::pattern(kSection + 300000, 11);
  d.s.write("here/field notes.bin", original);
  ImageDrive drive(d.a());
  for (int n = 1; n <= 2; ++n) ASSERT_TRUE(ImageDrive::format(d.s.path("IMG" + std::to_string(n))));
  // A trial mount: where the programs are installed but mounting is forbidden, the test is skipped
  // and not failed.
  if (!drive.put_in(d.s.path("IMG1"))) GTEST_SKIP() << "FUSE cannot mount here";
  drive.take_out();

  Session divide("divide-job", {"field notes.bin"}, d.s.path("here"), d.env());
  for (int n = 1; n <= 2; ++n) {
    ASSERT_TRUE(divide.wait_for("Insert diskette " + std::to_string(n) + " of 2 in drive A:")) << divide.output();
    ASSERT_TRUE(drive.put_in(d.s.path("IMG" + std::to_string(n))));
    divide.send("\n");
    // The image may be changed only after this line, when the section has been written and read
    // back. Taking it out sooner would cut the job off from its diskette.
    ASSERT_TRUE(divide.wait_for("FILSEC" + std::to_string(n) + ".DAT written to A: and verified")) << divide.output();
  }
  ASSERT_EQ(divide.finish(), 0) << divide.output();
  // The rebuild then starts with an empty drive, and the images are mounted afresh, so it reads
  // what was really stored in them.
  drive.take_out();

  Session rebuild("combine-job", {"--rebuild"}, d.s.path("there"), d.env());
  ASSERT_TRUE(rebuild.wait_for("Insert diskette 1 in drive A:")) << rebuild.output();
  ASSERT_TRUE(drive.put_in(d.s.path("IMG1")));
  rebuild.send("\n");
  ASSERT_TRUE(rebuild.wait_for("Insert diskette 2 of 2 (FILSEC2.DAT of field notes.bin)")) << rebuild.output();
  ASSERT_TRUE(drive.put_in(d.s.path("IMG2")));
  rebuild.send("\n");
  EXPECT_EQ(rebuild.finish(), 0) << rebuild.output();
  EXPECT_TRUE(d.s.read("there/field notes.bin") == original);
  EXPECT_TRUE(d.no_private_folder_left());
}

// There a write in place leaves a file's times as they were: a byte of a
// to-file on an image changed between two joins is caught at the next
// join, which joins nothing over it.
TEST(LinuxJobsFat12, AByteChangedInTheToFileBetweenTwoJoinsIsCaughtAtTheNext) {
  if (!ImageDrive::available()) GTEST_SKIP() << "fusefat, fusermount or mkfs.fat is missing";
  Desk d;
  d.s.write("here/BIG.DAT", e2e::pattern(kSection + 300000, 12));
  ASSERT_EQ(d.run("divide-job", {"BIG.DAT"}).status, 0);
  d.s.make_dir("image");
  ASSERT_TRUE(ImageDrive::format(d.s.path("IMG")));
  ImageDrive there(d.s.path("image"));
  if (!there.put_in(d.s.path("IMG"))) GTEST_SKIP() << "FUSE cannot mount here";

  const std::string to = d.s.path("image/BIG.DAT");
  Session rebuild("combine-job", {"--rebuild", "--to=" + to}, d.s.path("there"), d.env());
  ASSERT_TRUE(rebuild.wait_for("Insert diskette 1 in drive A:")) << rebuild.output();
  rebuild.send("\n");
  ASSERT_TRUE(rebuild.wait_for("Insert diskette 2 of 2")) << rebuild.output();
  int fd = open(to.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  char byte = 0;
  ASSERT_EQ(pread(fd, &byte, 1, 4096), 1);
  byte = static_cast<char>(byte ^ 1);
  ASSERT_EQ(pwrite(fd, &byte, 1, 4096), 1);
  close(fd);
  rebuild.send("\n");
  EXPECT_EQ(rebuild.finish(), 4) << rebuild.output();
  EXPECT_TRUE(contains(rebuild.output(), "BIG.DAT holds 1106944 bytes that are not the first sections of this job"))
      << rebuild.output();
  EXPECT_FALSE(contains(rebuild.output(), "FILSEC2.DAT joined")) << rebuild.output();
  EXPECT_EQ(d.s.read("image/BIG.DAT").size(), kSection);
}

}  // namespace

// ---- What drive A: takes, judged on what can be known of it.

namespace {
// A prefix a Session or run can start instead of the job: the job in a
// mount namespace of its own whose /etc/fstab is `fstab`, a scratch file.
std::vector<std::string> with_fstab(const std::string& fstab, const std::vector<std::string>& job) {
  std::vector<std::string> args{"--mount", "--", "/bin/sh", "-c", "mount --bind \"$0\" /etc/fstab && exec \"$@\"",
                                fstab};
  args.insert(args.end(), job.begin(), job.end());
  return args;
}
bool mount_namespaces_work() { return geteuid() == 0 && std::system("unshare --mount -- true >/dev/null 2>&1") == 0; }
}  // namespace

// A file one byte over what six diskettes of the drive type take is refused
// before anything is written, the drive empty (a mount point with nothing
// mounted is the host's disk, not the diskette) or an image in it (which
// tells no size).
TEST(LinuxJobsFat12, AFileTooLargeForTheDriveTypeIsRefusedWithTheDriveEmptyOrNot) {
  if (!ImageDrive::available()) GTEST_SKIP() << "fusefat, fusermount or mkfs.fat is missing";
  Desk d;
  d.s.write("here/big.bin", e2e::pattern(6990849, 3));
  ImageDrive drive(d.a());
  ASSERT_TRUE(ImageDrive::format(d.s.path("IMG")));
  if (!drive.put_in(d.s.path("IMG"))) GTEST_SKIP() << "FUSE cannot mount here";
  for (bool inserted : {false, true}) {
    SCOPED_TRACE(inserted ? "an image in the drive" : "the drive empty");
    if (inserted)
      ASSERT_TRUE(drive.put_in(d.s.path("IMG")));
    else
      drive.take_out();
    e2e::Result refused = d.run("divide-job", {"big.bin"});
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_TRUE(contains(refused.err,
                         "FILSEC6.DAT would be 1456640 bytes, more than a diskette of drive type 2 (3.5-inch drive, "
                         "1.44 MB) holds"))
        << refused.err;
    EXPECT_TRUE(fs::is_empty(d.a()));
    EXPECT_TRUE(d.no_private_folder_left());
  }
}

// A full image, which tells no size and refuses the write with EPERM, is
// said to be full, and keeps nothing of the write: no temporary file takes
// the room of the next try.
TEST(LinuxJobsFat12, AFullImageIsSaidToBeFullAndKeepsNoTemporaryFile) {
  if (!ImageDrive::available()) GTEST_SKIP() << "fusefat, fusermount or mkfs.fat is missing";
  Desk d;
  d.s.write("here/big.bin", e2e::pattern(kSection + 5000, 5));
  ImageDrive drive(d.a());
  ASSERT_TRUE(ImageDrive::format(d.s.path("IMG")));
  if (!drive.put_in(d.s.path("IMG"))) GTEST_SKIP() << "FUSE cannot mount here";
  const std::string other = e2e::pattern(800000, 6);
  d.s.write("A/OTHER.BIN", other);

  Session divide("divide-job", {"big.bin"}, d.s.path("here"), d.env());
  ASSERT_TRUE(divide.wait_for("Insert diskette 1 of 2 in drive A:")) << divide.output();
  divide.send("\n");
  ASSERT_TRUE(divide.wait_for("FILSEC1.DAT was not written: cannot write A:\\FILSEC1.TMD")) << divide.output();
  ASSERT_TRUE(divide.wait_for("Operation not permitted; the diskette in drive A: is probably full")) << divide.output();
  ASSERT_TRUE(divide.wait_for("Insert diskette 1 of 2 in drive A:")) << divide.output();
  EXPECT_TRUE(d.files_in("A") == (std::map<std::string, std::string>{{"OTHER.BIN", other}}));
  divide.send("S\n");
  EXPECT_EQ(divide.finish(), 4) << divide.output();
  EXPECT_TRUE(d.files_in("A") == (std::map<std::string, std::string>{{"OTHER.BIN", other}}));
}

// Drive A: that /etc/fstab names as a mount point is no diskette while
// nothing is mounted there, at every prompt; a medium mounted there, or a
// folder that /etc/fstab does not name, stands for the drive.
TEST(LinuxJobs, AMountPointOfFstabWithNothingMountedIsNoDiskette) {
  if (!mount_namespaces_work()) GTEST_SKIP() << "a mount namespace of its own needs root and unshare";
  struct {
    const char* name;
    bool named;    // in /etc/fstab
    bool mounted;  // a tmpfs on the folder
    int status;
    const char* says;
  } cases[] = {
      {"named, nothing mounted", true, false, 4, "no diskette in drive A: nothing is mounted on "},
      {"named, a medium mounted", true, true, 0, "FILSEC1.DAT written to A: and verified"},
      {"a folder that fstab does not name", false, false, 0, "FILSEC1.DAT written to A: and verified"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desk d;
    d.s.make_dir("floppy drive");
    const std::string drive = d.s.path("floppy drive");
    std::string escaped = drive;
    for (size_t at; (at = escaped.find(' ')) != std::string::npos;) escaped.replace(at, 1, "\\040");
    d.s.write("fstab", "# a test's own\nUUID=0000-0000 / ext4 defaults 0 1\n" +
                           std::string(c.named ? "/dev/fd0 " + escaped + "/ vfat noauto,user 0 0\n" : ""));
    std::optional<e2e::SmallMedium> medium;
    if (c.mounted) {
      medium.emplace(d.s, "floppy drive", "4m");
      REQUIRE_MOUNTED(*medium);
    }
    d.s.write("here/small.bin", e2e::pattern(3000, 9));
    std::vector<std::string> env = d.env();
    env.push_back("DOS_DRIVE_A=" + drive);
    e2e::Result divided =
        e2e::run("/usr/bin/unshare", with_fstab(d.s.path("fstab"), {e2e::bin_dir() + "/divide-job", "small.bin"}),
                 d.s.path("here"), "\n\n", env);
    EXPECT_EQ(divided.status, c.status) << divided.out << divided.err;
    EXPECT_TRUE(contains(divided.out + divided.err, c.says)) << divided.out << divided.err;
    if (c.status != 0) {
      EXPECT_TRUE(contains(divided.err, drive + ", where /etc/fstab mounts the drive's diskettes\n")) << divided.err;
      EXPECT_NE(divided.err.rfind("no diskette in drive A:"), divided.err.find("no diskette in drive A:"))
          << "asked for at each prompt";
      EXPECT_TRUE(fs::is_empty(drive)) << "the host's disk under the mount point was written";
    }
  }
}
