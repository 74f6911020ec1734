// The join with the built programs on real files: diskettes that hold
// something else than they should (links, FIFOs, folders, huge files,
// records of another job or with control bytes), a join killed at each of
// its steps and run again, and two joins at once onto one to-file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"
#include "tests/support/session.h"

namespace {

namespace fs = std::filesystem;
using e2e::Scratch;

constexpr size_t kSection = 1106944;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// BIG.DAT of two sections divided onto the folder of drive A:, and a join
// folder beside it.
struct Joins {
  Scratch s;
  std::string original = e2e::pattern(kSection + 1000, 4);
  Joins() {
    s.make_dir("work");
    s.make_dir("A");
    s.make_dir("join");
    s.write("work/BIG.DAT", original);
    s.write("work/DIV2.DAT", "SYSDV3 INFILE1=BIG.DAT     .\r");
    e2e::Result divide = e2e::run("run-command-file", {"DIV2"}, s.path("work"), "\n\n", env());
    EXPECT_EQ(divide.status, 0) << divide.out << divide.err;
  }
  std::vector<std::string> env() const { return {"DOS_DRIVE_A=" + s.path("A")}; }
  // Joins section n onto join/BIG.DAT with the given answers; `program`
  // is the runner to use.
  e2e::Result join(int n, const std::string& answers = "\n", const std::string& program = "run-command-file") const {
    s.write("join/DVPARM.DAT", e2e::combine_parameters(512, 999999999));
    s.write("join/CMB2.DAT", "SYSCB2 INFILE1=FILSEC" + std::to_string(n) + " .DAT,INFILE2=BIG     .DAT\r");
    return e2e::run(program, {"CMB2"}, s.path("join"), answers, env());
  }
  std::string joined_file() const { return s.read("join/BIG.DAT"); }
};

struct HostileCase {
  const char* name;
  std::function<void(Joins&)> setup;  // drive A: with section 2 as it is, BIG.DAT holding section 1
  const char* answers;
  int status;
  const char* says;  // on standard error or output
};

// A diskette is foreign input: nothing on it is followed, opened unchecked
// or shown raw, and the to-file stays as it was until a section matches.
TEST(JoinHostileDiskettes, AreRefusedOrAskedAboutAndTheToFileIsUntouched) {
  auto remove = [](const char* name) { return [name](Joins& j) { fs::remove(j.s.path(std::string("A/") + name)); }; };
  auto replace_in_job = [](const std::string& from, const std::string& to) {
    return [from, to](Joins& j) {
      std::string text = j.s.read("A/FILSEC2.JOB");
      text.replace(text.find(from), from.size(), to);
      j.s.write("A/FILSEC2.JOB", text);
    };
  };
  // clang-format off
  const HostileCase cases[] = {
      {"a symlinked section",
       [](Joins& j) {
         fs::rename(j.s.path("A/FILSEC2.DAT"), j.s.path("outside.DAT"));
         fs::create_symlink(j.s.path("outside.DAT"), j.s.path("A/FILSEC2.DAT"));
       },
       "\n", 4, "A:\\FILSEC2.DAT is a symbolic link, not a file of the diskette: refused unread"},
      {"a FIFO for the job record",
       [](Joins& j) {
         fs::remove(j.s.path("A/FILSEC2.JOB"));
         ASSERT_EQ(mkfifo(j.s.path("A/FILSEC2.JOB").c_str(), 0600), 0);
       },
       "\n", 1, "A:\\FILSEC2.JOB is a FIFO, socket or device, not a file: refused unread"},
      {"a folder for the checksum file",
       [](Joins& j) {
         fs::remove(j.s.path("A/FILSEC2.JOB"));
         fs::remove(j.s.path("A/FILSEC2.SUM"));
         fs::create_directory(j.s.path("A/FILSEC2.SUM"));
       },
       "\n", 1, "A:\\FILSEC2.SUM is a folder, not a file: refused unread"},
      {"a checksum file of 8 GB",
       [](Joins& j) {
         fs::remove(j.s.path("A/FILSEC2.JOB"));
         fs::resize_file(j.s.path("A/FILSEC2.SUM"), 8ull << 30);
       },
       "\n", 1, "A:\\FILSEC2.SUM is 8589934592 bytes, more than such a file can be (4096): refused unread"},
      {"control bytes in the job record's file name",
       [&](Joins& j) {
         replace_in_job("FILE BIG.DAT", "FILE \x1b]2;owned\x07\x1b[2JBIG.DAT")(j);
         fs::remove(j.s.path("join/BIG.DAT"));
       },
       "\n", 1, "FILSEC2.DAT is section 2 of 2 of <1B>]2;owned<07><1B>[2JBIG.DAT, but BIG.DAT holds nothing of this job yet"},
      {"a section size that overflows", replace_in_job("SECTION 2 1024", "SECTION 2 9223372036854775807"), "\n", 1,
       "A:\\FILSEC2.JOB is not a job record"},
      {"another job's record beside an older section",
       [](Joins& j) {
         Joins other;  // a file of the same size, other bytes
         other.s.write("work/BIG.DAT", e2e::pattern(kSection + 1000, 5));
         ASSERT_EQ(e2e::run("run-command-file", {"DIV2"}, other.s.path("work"), "\nY\n\nY\n", other.env()).status, 0);
         fs::copy_file(other.s.path("A/FILSEC2.JOB"), j.s.path("A/FILSEC2.JOB"), fs::copy_options::overwrite_existing);
       },
       "\n", 1, "A:\\FILSEC2.DAT is damaged or of another job: its checksum differs from the one in A:\\FILSEC2.JOB"},
      {"no job record, the operator stops", remove("FILSEC2.JOB"), "\nN\n", 4,
       "No job record A:\\FILSEC2.JOB beside A:\\FILSEC2.DAT: nothing can check the order of the sections"},
      {"no job record and no checksum file, the input ends",
       [&](Joins& j) {
         remove("FILSEC2.JOB")(j);
         remove("FILSEC2.SUM")(j);
       },
       "\n", 4, "and without A:\\FILSEC2.SUM not even the section's checksum"},
      {"a damaged last section",
       [](Joins& j) {
         std::string section = j.s.read("A/FILSEC2.DAT");
         section[7] ^= 1;
         j.s.write("A/FILSEC2.DAT", section);
       },
       "\n", 1, "A:\\FILSEC2.DAT is damaged or of another job"},
  };
  // clang-format on
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    Joins j;
    ASSERT_EQ(j.join(1).status, 0);
    c.setup(j);
    const std::string before = j.joined_file();
    e2e::Result join = j.join(2, c.answers);
    EXPECT_EQ(join.status, c.status) << join.out << join.err;
    EXPECT_TRUE(contains(join.out + join.err, c.says)) << join.out << join.err;
    EXPECT_FALSE(contains(join.out + join.err, "\x1b")) << "a control byte reached the terminal";
    EXPECT_TRUE(j.joined_file() == before) << "the to-file changed";
  }
}

// A to-file that is a FIFO is refused before anything opens it.
TEST(JoinToFile, ThatIsAFifoIsRefusedWithoutWaitingForAWriter) {
  Joins j;
  ASSERT_EQ(mkfifo(j.s.path("join/BIG.DAT").c_str(), 0600), 0);
  e2e::Result join = j.join(1);
  EXPECT_EQ(join.status, 1) << join.out << join.err;
  EXPECT_TRUE(contains(join.err, "SYSCB2: BIG.DAT is not a file; nothing was joined")) << join.err;
}

TEST(JoinHostileDiskettes, AJobRecordMissingStillJoinsWhenTheOperatorSaysY) {
  Joins j;
  ASSERT_EQ(j.join(1).status, 0);
  fs::remove(j.s.path("A/FILSEC2.JOB"));
  e2e::Result join = j.join(2, "\nY\n");
  ASSERT_EQ(join.status, 0) << join.err;
  EXPECT_TRUE(contains(join.out, "FILSEC2.DAT joined onto BIG.DAT, 1024 bytes")) << join.out;
  // Without the record nothing knows the padding: it stays.
  EXPECT_TRUE(j.joined_file() == j.original + std::string(24, '\0'));
}

// A join killed at each of its steps, then run again with the same
// diskette: it repairs or refuses, and the rest of the rebuild gives back
// the divided file. The runner copied with a section-join of the test's
// own, which kills the runner at the step.
struct CrashStep {
  const char* name;
  const char* script;  // the section-join that the killed run starts
};

TEST(JoinCrash, ARerunAfterASigkillAtEachStepRepairsOrRefusesAndNeverLosesTheFile) {
  // clang-format off
  const CrashStep steps[] = {
      {"before section-join joins", "kill -9 $PPID\n"},
      {"halfway through the join", "head -c 700 \"${1#INFILE1=}\" >> \"${2#INFILE2=}\"\nkill -9 $PPID\n"},
      {"after the join, before its check and cut", "\"$(dirname \"$0\")/real-section-join\" \"$@\"\nkill -9 $PPID\n"},
  };
  // clang-format on
  for (const CrashStep& step : steps) {
    for (int n = 1; n <= 2; ++n) {
      SCOPED_TRACE(std::string(step.name) + ", section " + std::to_string(n));
      Joins j;
      const std::string runner = e2e::program_without_shipped_files("run-command-file", j.s);
      fs::copy_file(e2e::bin_dir() + "/section-join", j.s.path("bin/real-section-join"));
      j.s.write("bin/section-join", std::string("#!/bin/sh\n") + step.script);
      fs::permissions(j.s.path("bin/section-join"), fs::perms::owner_all);
      if (n == 2) {
        ASSERT_EQ(j.join(1).status, 0);
      }
      e2e::Result killed = j.join(n, "\n", runner);
      EXPECT_EQ(killed.status, 128 + 9) << killed.out << killed.err;

      e2e::Result again = j.join(n);
      const std::string said = again.out + again.err;
      EXPECT_TRUE(again.status == 0 || contains(said, "so section 2 (FILSEC2.DAT) comes next")) << said;
      if (n == 1 && again.status != 0) {
        EXPECT_EQ(j.joined_file().size(), kSection);
      }
      if (n == 1) {
        ASSERT_EQ(j.join(2).status, 0);
      }
      EXPECT_TRUE(j.joined_file() == j.original) << said;
      EXPECT_FALSE(j.s.exists("join/SYSCB2.$$$")) << "the private copy stays behind";
    }
  }
}

// Two joins onto one to-file: the second is refused before it changes
// anything, while the first waits at its prompt; the first then joins.
TEST(JoinTwoRuns, TheSecondJoinOntoOneToFileIsRefusedWhileTheFirstRuns) {
  Joins j;
  j.s.write("join/DVPARM.DAT", e2e::combine_parameters(512, 999999999));
  j.s.write("join/CMB2.DAT", "SYSCB2 INFILE1=FILSEC1 .DAT,INFILE2=BIG     .DAT\r");
  e2e::Session first("run-command-file", {"CMB2"}, j.s.path("join"), j.env());
  ASSERT_TRUE(first.wait_for("Insert the diskette holding FILSEC1.DAT")) << first.output();
  e2e::Result second = e2e::run("run-command-file", {"CMB2"}, j.s.path("join"), "\n", j.env());
  EXPECT_EQ(second.status, 1) << second.out << second.err;
  EXPECT_TRUE(contains(second.err,
                       "SYSCB2: another join or divide is running in the folder of BIG.DAT; nothing was joined, "
                       "BIG.DAT is untouched"))
      << second.err;
  EXPECT_FALSE(j.s.exists("join/BIG.DAT"));
  first.send("\n");
  EXPECT_EQ(first.finish(), 0) << first.output();
  EXPECT_TRUE(j.joined_file() == j.original.substr(0, kSection));
}

}  // namespace
