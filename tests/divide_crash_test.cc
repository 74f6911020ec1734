// The divide of the built runner broken off for real: SIGKILL at each step
// of a diskette's write, Ctrl-C in the middle of one, and a second divide
// at the same time. Whatever the moment, a diskette's job record is beside
// its own section, whole, or the diskette holds none; the rerun resumes.
//
// A kill lands where the polling sees it land: the verdict never depends on
// reaching a given step, only the spread of the moments does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/session.h"

namespace {

using e2e::Scratch;
using e2e::Session;

constexpr size_t kSection = 1106944;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A work folder with a file of two sections, drive A: a folder that holds
// diskette 1 of another job.
struct Divide {
  Scratch s;
  std::string big = e2e::pattern(kSection + 5000, 3);
  std::string old_section, old_job;
  Divide() {
    s.make_dir("work");
    s.make_dir("A");
    s.make_dir("other");
    s.write("other/OTHER.DAT", e2e::pattern(kSection + 3000, 9));
    command_file("other", "SYSDV3 INFILE1=OTHER.DAT   .");
    e2e::Result other = e2e::run("run-command-file", {"DIV2"}, s.path("other"), "\n\n", env());
    EXPECT_EQ(other.status, 0) << other.out << other.err;
    for (const char* extension : {".DAT", ".SUM", ".JOB"}) unlink(s.path("A/FILSEC2" + std::string(extension)).c_str());
    old_section = s.read("A/FILSEC1.DAT");
    old_job = s.read("A/FILSEC1.JOB");
    s.write("work/BIG.DAT", big);
    command_file("work", "SYSDV3 INFILE1=BIG.DAT     .");
  }
  std::vector<std::string> env() const { return {"DOS_DRIVE_A=" + s.path("A")}; }
  void command_file(const std::string& dir, const std::string& line) const {
    s.write(dir + "/DIV2.DAT", "ECHO OFF\r" + line + "\r");
  }
  // A job record on A: stands beside its own section, whole, or there is none.
  void expect_no_false_section() const {
    const std::string job = s.read("A/FILSEC1.JOB");
    if (job == "<missing>") return;
    if (job == old_job)
      EXPECT_EQ(s.read("A/FILSEC1.DAT"), old_section) << "the other job's record beside another section";
    else
      EXPECT_EQ(s.read("A/FILSEC1.DAT"), big.substr(0, kSection)) << "this job's record beside another section";
  }
};

// Waits, as closely as polling can, for a file to appear on A:, or for the
// program to have passed the point (its next prompt).
// Waits, as closely as polling can, until the file is there; gives up after
// a while (the program may have passed the moment unseen).
void wait_for_file(const std::string& path) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (access(path.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end) {
  }
}

// Waits until the file has come and gone again (renamed into place).
void wait_for_rename(const std::string& path) {
  wait_for_file(path);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (access(path.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < end) {
  }
}

// Waits until the file is gone.
void wait_for_removal(const std::string& path) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (access(path.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < end) {
  }
}

TEST(DivideCrash, SigkillAtEachStepLeavesNoFalseSectionAndTheRerunResumes) {
  // The moments of a diskette's write, in their order.
  enum Moment {
    kAnswered,
    kOldRecordGone,
    kSectionWritten,
    kChecksumWritten,
    kRecordWritten,
    kSectionInPlace,
    kRecordInPlace
  };
  for (int moment = kAnswered; moment <= kRecordInPlace; ++moment) {
    SCOPED_TRACE(moment);
    Divide d;
    const std::string a = d.s.path("A/");
    {
      Session divide("run-command-file", {"DIV2"}, d.s.path("work"), d.env());
      ASSERT_TRUE(divide.wait_for("Insert diskette 1 of 2 in drive A: and press Enter")) << divide.output();
      divide.send("\n");
      ASSERT_TRUE(divide.wait_for("Overwrite it?")) << divide.output();
      divide.send("Y\n");
      switch (moment) {
        case kOldRecordGone: wait_for_removal(a + "FILSEC1.JOB"); break;
        case kSectionWritten: wait_for_file(a + "FILSEC1.TMD"); break;
        case kChecksumWritten: wait_for_file(a + "FILSEC1.TMS"); break;
        case kRecordWritten: wait_for_file(a + "FILSEC1.TMJ"); break;
        case kSectionInPlace: wait_for_rename(a + "FILSEC1.TMD"); break;
        case kRecordInPlace: wait_for_rename(a + "FILSEC1.TMJ"); break;
      }
      kill(divide.pid(), SIGKILL);
      divide.finish();
    }
    d.expect_no_false_section();
    // Every prompt takes Y as Enter: the rerun answers the overwrite
    // question where one is asked, and goes on where none is.
    e2e::Result rerun = e2e::run("run-command-file", {"DIV2"}, d.s.path("work"), "Y\nY\nY\nY\n", d.env());
    ASSERT_EQ(rerun.status, 0) << rerun.out << rerun.err;
    EXPECT_TRUE(contains(rerun.out, "BIG.DAT divided onto 2 diskettes")) << rerun.out;
    EXPECT_EQ(d.s.read("A/FILSEC1.DAT"), d.big.substr(0, kSection));
    for (const char* leftover : {"A/FILSEC1.TMD", "A/FILSEC1.TMS", "A/FILSEC1.TMJ"})
      EXPECT_FALSE(d.s.exists(leftover)) << leftover << " left behind";
  }
}

// A diskette already written and verified is kept by the rerun without a
// question.
TEST(DivideCrash, TheRerunKeepsADisketteThatHoldsItsSection) {
  Divide d;
  e2e::Result first = e2e::run("run-command-file", {"DIV2"}, d.s.path("work"), "\nY\nS\n", d.env());
  ASSERT_EQ(first.status, 4) << first.out << first.err;
  e2e::Result rerun = e2e::run("run-command-file", {"DIV2"}, d.s.path("work"), "\n\n", d.env());
  EXPECT_EQ(rerun.status, 0) << rerun.out << rerun.err;
  EXPECT_TRUE(contains(rerun.out, "diskette 1 already holds FILSEC1.DAT of this job, checked; kept\n")) << rerun.out;
  EXPECT_FALSE(contains(rerun.out, "Overwrite")) << rerun.out;
}

// Ctrl-C while a section is written names the step, keeps nothing of it
// on the diskette and shows no prompt after.
TEST(DivideCrash, CtrlCWhileASectionIsWrittenNamesTheStepAndKeepsNothingOfIt) {
  Divide d;
  Session divide("run-command-file", {"DIV2"}, d.s.path("work"), d.env());
  ASSERT_TRUE(divide.wait_for("Insert diskette 1 of 2")) << divide.output();
  divide.send("\n");
  ASSERT_TRUE(divide.wait_for("Overwrite it?")) << divide.output();
  divide.send("Y\n");
  wait_for_file(d.s.path("A/FILSEC1.TMD"));
  kill(divide.pid(), SIGINT);
  // The runner cleans up, then dies of the signal it got.
  EXPECT_EQ(divide.finish(), 128 + SIGINT) << divide.output();
  const std::string out = divide.output();
  if (contains(out, "FILSEC1.DAT written to A: and verified")) return;  // the signal came after the diskette
  const size_t said = out.find("SYSDV3: interrupted while ");
  ASSERT_NE(said, std::string::npos) << out;
  EXPECT_TRUE(contains(out, "(nothing of FILSEC1.DAT is kept on the diskette)")) << out;
  EXPECT_FALSE(contains(out.substr(said), "Insert diskette")) << out;
  for (const char* name : {"A/FILSEC1.DAT", "A/FILSEC1.JOB", "A/FILSEC1.TMD", "A/FILSEC1.TMS", "A/FILSEC1.TMJ"})
    EXPECT_FALSE(d.s.exists(name)) << name;
}

// Two divides in one work folder: the second is refused before it changes
// anything, and the first goes on to the end. A drive held by another run
// is refused at that diskette, which is then written once it is free.
TEST(DivideCrash, ASecondDivideInTheSameFoldersIsRefused) {
  Divide d;
  for (const char* extension : {".DAT", ".SUM", ".JOB"}) unlink(d.s.path("A/FILSEC1" + std::string(extension)).c_str());
  Session first("run-command-file", {"DIV2"}, d.s.path("work"), d.env());
  ASSERT_TRUE(first.wait_for("Insert diskette 1 of 2 in drive A: and press Enter")) << first.output();
  const std::string section = d.s.read("work/FILSEC1.DAT");
  e2e::Result second = e2e::run("run-command-file", {"DIV2"}, d.s.path("work"), "\n\n", d.env());
  EXPECT_EQ(second.status, 1) << second.out << second.err;
  EXPECT_TRUE(contains(second.err, "SYSDV3: another divide is at work in the current directory; nothing was changed"))
      << second.err;
  EXPECT_EQ(d.s.read("work/FILSEC1.DAT"), section);

  int drive = open(d.s.path("A").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(drive, LOCK_EX), 0);
  first.send("\n");
  EXPECT_TRUE(first.wait_for("FILSEC1.DAT was not written: drive A: is in use by another divide or join (" +
                             d.s.path("A") + ")"))
      << first.output();
  close(drive);
  ASSERT_TRUE(first.wait_for("Insert diskette 1 of 2")) << first.output();
  first.send("\n");
  ASSERT_TRUE(first.wait_for("FILSEC1.DAT written to A: and verified")) << first.output();
  first.send("\n");
  EXPECT_EQ(first.finish(), 0) << first.output();
}

}  // namespace
