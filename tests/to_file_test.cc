// An existing to-file with the built programs on real files, judged by what
// it holds before anything changes it: combine-job --rebuild and SYSCB2 from
// a command file, each with a table of to-files (the whole file, whole
// sections, part of a section, another file, a file on the diskette or a
// name of one of its files); a rebuild killed at each step of each join and
// run again; the name of the join's private copy taken by something else;
// and one prompt for each try of a damaged diskette.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/batch_files.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;
using e2e::Scratch;

constexpr size_t kSection = 1106944;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// BIG.DAT of three sections, the last 5000 bytes (or, with whole records,
// 5120), divided by divide-job onto drive A:, a folder that holds every
// diskette's files side by side; the to-file's folder "join"; TMPDIR.
struct Divided {
  Scratch s;
  std::string big;
  explicit Divided(bool whole_records = false) : big(e2e::pattern(2 * kSection + (whole_records ? 5120 : 5000), 3)) {
    for (const char* dir : {"work", "A", "join", "tmp"}) s.make_dir(dir);
    s.write("work/BIG.DAT", big);
    e2e::Result divided = e2e::run("divide-job", {"BIG.DAT"}, s.path("work"), std::string(4, '\n'), env());
    EXPECT_EQ(divided.status, 0) << divided.out << divided.err;
  }
  std::vector<std::string> env() const { return {"DOS_DRIVE_A=" + s.path("A"), "TMPDIR=" + s.path("tmp")}; }
  std::string section(int n) const { return s.read("A/FILSEC" + std::to_string(n) + ".DAT"); }
  std::string first(int n) const { return big.substr(0, static_cast<size_t>(n) * kSection); }
  std::map<std::string, std::string> diskette() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(s.path("A")))
      files[entry.path().filename().string()] = s.read("A/" + entry.path().filename().string());
    return files;
  }
  // Joins section n onto join/BIG.DAT with SYSCB2 from a command file run in `dir`.
  e2e::Result join(int n, const std::string& dir = "join") const {
    s.write(dir + "/DVPARM.DAT", e2e::combine_parameters(512, 999999999));
    s.write(dir + "/CMB2.DAT", "SYSCB2 INFILE1=FILSEC" + std::to_string(n) + " .DAT,INFILE2=BIG     .DAT\r");
    return e2e::run("run-command-file", {"CMB2"}, s.path(dir), "\n", env());
  }
};

// What the to-file holds before the run: `bytes`, or a hard link to a
// file of the diskette.
struct Before {
  std::function<std::string(const Divided&)> bytes;  // nullptr: no file
  const char* linked_to = nullptr;                   // a name on drive A:
};

void put(const Divided& d, const std::string& name, const Before& before) {
  if (before.linked_to) {
    fs::create_hard_link(d.s.path(std::string("A/") + before.linked_to), d.s.path(name));
  } else if (before.bytes) {
    d.s.write(name, before.bytes(d));
  }
}

enum class After { kUntouched, kRebuilt, kAbsent, kSectionsJoined };

struct ToFileCase {
  const char* name;
  bool whole_records;
  Before before;
  std::string to;  // the to-file, under the scratch folder ($A: drive A:'s folder)
  const char* says;
  int status;
  After after;
  int joined = 0;  // for SYSCB2: the section joined; kSectionsJoined: the file holds sections 1 to it
};

std::string with_drive(const Divided& d, std::string text) {
  for (size_t at = text.find("$A"); at != std::string::npos; at = text.find("$A", at))
    text.replace(at, 2, d.s.path("A"));
  return text;
}

void expect_after(const Divided& d, const ToFileCase& c, const std::string& path, const std::string& before,
                  const e2e::Result& ran) {
  const std::string said = ran.out + ran.err;
  EXPECT_EQ(ran.status, c.status) << said;
  EXPECT_TRUE(contains(said, with_drive(d, c.says))) << said;
  EXPECT_FALSE(contains(said, "checksum differs")) << said;
  const std::string now = d.s.read(path);
  switch (c.after) {
    case After::kUntouched: EXPECT_TRUE(now == before) << "the to-file changed: " << now.size() << " bytes"; break;
    case After::kRebuilt: EXPECT_TRUE(now == d.big) << now.size() << " bytes"; break;
    case After::kAbsent: EXPECT_EQ(now, "<missing>"); break;
    case After::kSectionsJoined: EXPECT_TRUE(now == d.first(c.joined)) << now.size() << " bytes"; break;
  }
}

const Before kWholeFile{[](const Divided& d) { return d.big; }};
const Before kSectionOneThenThree{[](const Divided& d) { return d.first(1) + d.section(3); }};
const Before kNotes{[](const Divided&) { return std::string("the operator's own notes\n"); }};

TEST(ToFile, ARebuildJudgesAnExistingToFileByWhatItHolds) {
  // clang-format off
  const ToFileCase cases[] = {
      {"the whole file", false, kWholeFile, "join/BIG.DAT",
       "BIG.DAT already holds the rebuilt file: 2218888 bytes, checksum matches", 0, After::kUntouched},
      {"the whole file of whole records", true, kWholeFile, "join/BIG.DAT",
       "BIG.DAT already holds the rebuilt file: 2219008 bytes, checksum matches", 0, After::kUntouched},
      {"sections 1 and 2", false, {[](const Divided& d) { return d.first(2); }}, "join/BIG.DAT",
       "BIG.DAT already holds sections 1 to 2 of 3 of this job; going on with section 3", 0, After::kRebuilt},
      {"section 1 and part of section 2", false, {[](const Divided& d) { return d.big.substr(0, kSection + 4096); }},
       "join/BIG.DAT", "BIG.DAT held 4096 bytes of a join of section 2 that was cut off; they are taken off again", 0,
       After::kRebuilt},
      {"part of section 1", false, {[](const Divided& d) { return d.big.substr(0, 65536); }}, "join/BIG.DAT",
       "BIG.DAT held 65536 bytes of a join of section 1 that was cut off; they are taken off again", 0,
       After::kRebuilt},
      {"section 1, then section 3", false, kSectionOneThenThree, "join/BIG.DAT",
       "BIG.DAT exists and does not hold the first sections of this job (BIG.DAT): the 5120 bytes after section 1 of "
       "3 are not the start of section 2; it is left untouched", 1, After::kUntouched},
      {"a file of the operator's", false, kNotes, "join/BIG.DAT",
       "BIG.DAT exists and does not hold the first sections of this job (BIG.DAT): its 25 bytes are not the start of "
       "section 1; it is left untouched", 1, After::kUntouched},
      {"a new file on the diskette", false, {}, "A/NEW.DAT",
       "$A/NEW.DAT is on the diskette in drive A: ($A), or is the same file as one there; a diskette is only read", 1,
       After::kAbsent},
      {"a file of the diskette", false, {}, "A/FILSEC1.DAT", "$A/FILSEC1.DAT is on the diskette in drive A:", 1,
       After::kUntouched},
      {"a hard link to a file of the diskette", false, {nullptr, "FILSEC2.DAT"}, "join/LINK.DAT",
       "LINK.DAT is on the diskette in drive A: ($A), or is the same file as one there", 1, After::kUntouched},
      {"the job's own name in the folder of drive A:", false, {}, "A/BIG.DAT",
       "BIG.DAT is on the diskette in drive A: ($A), or is the same file as one there", 1, After::kAbsent},
  };
  // clang-format on
  for (const ToFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    Divided d(c.whole_records);
    put(d, c.to, c.before);
    const std::string before = d.s.read(c.to);
    const auto diskette = d.diskette();
    // The to-file is named with --to as the path from the scratch folder,
    // except the job's own name, which the rebuild takes in its folder.
    const bool own_name = c.to == "A/BIG.DAT";
    const bool on_a = c.to.rfind("A/", 0) == 0;
    std::vector<std::string> args = {"--rebuild"};
    if (!own_name) args.push_back("--to=" + (on_a ? d.s.path(c.to) : fs::path(c.to).filename().string()));
    e2e::Result ran = e2e::run("combine-job", args, d.s.path(own_name ? "A" : "join"), std::string(6, '\n'), d.env());
    expect_after(d, c, c.to, before, ran);
    if (on_a && !own_name) {
      // The prompt would be on standard error.
      EXPECT_FALSE(contains(ran.out + ran.err, "Insert diskette 1")) << "a named to-file is judged before diskette 1";
    }
    EXPECT_TRUE(d.diskette() == diskette) << "the diskette changed";
  }
}

TEST(ToFile, AJoinFromACommandFileJudgesAnExistingToFileByWhatItHolds) {
  // clang-format off
  const ToFileCase cases[] = {
      {"the whole file", false, kWholeFile, "join/BIG.DAT",
       "BIG.DAT already holds the whole rebuilt file; nothing comes next", 0, After::kUntouched, 3},
      {"the whole file of whole records", true, kWholeFile, "join/BIG.DAT",
       "BIG.DAT already holds the whole rebuilt file; nothing comes next", 0, After::kUntouched, 3},
      {"sections 1 and 2", false, {[](const Divided& d) { return d.first(2); }}, "join/BIG.DAT",
       "BIG.DAT rebuilt: 2218888 bytes, checksum matches", 0, After::kRebuilt, 3},
      {"section 1 and part of section 2", false, {[](const Divided& d) { return d.big.substr(0, kSection + 4096); }},
       "join/BIG.DAT",
       "BIG.DAT held the first 4096 bytes of FILSEC2.DAT after the sections before it, from a join that did not end: "
       "cut back to 1106944 bytes", 0, After::kSectionsJoined, 2},
      {"part of section 1", false, {[](const Divided& d) { return d.big.substr(0, 65536); }}, "join/BIG.DAT",
       "BIG.DAT held the first 65536 bytes of FILSEC1.DAT after the sections before it, from a join that did not end: "
       "cut back to 0 bytes", 0, After::kSectionsJoined, 1},
      {"section 1, then section 3", false, kSectionOneThenThree, "join/BIG.DAT",
       "BIG.DAT holds 5120 bytes after section 1 that are not the first sections of this job", 1, After::kUntouched,
       2},
      {"a file of the operator's", false, kNotes, "join/BIG.DAT",
       "BIG.DAT holds 25 bytes that are not the first sections of this job", 1, After::kUntouched, 1},
      {"a to-file on the diskette", false, {}, "A/BIG.DAT",
       "BIG.DAT is on the diskette in drive A: ($A), or is the same file as one there; a diskette is only read", 1,
       After::kAbsent, 1},
      {"a hard link to a file of the diskette", false, {nullptr, "FILSEC2.DAT"}, "join/BIG.DAT",
       "BIG.DAT is on the diskette in drive A: ($A), or is the same file as one there", 1, After::kUntouched, 1},
  };
  // clang-format on
  for (const ToFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    Divided d(c.whole_records);
    put(d, c.to, c.before);
    const std::string before = d.s.read(c.to);
    const bool on_a = c.to.rfind("A/", 0) == 0;
    const auto diskette = d.diskette();
    e2e::Result ran = d.join(c.joined, on_a ? "A" : "join");
    expect_after(d, c, c.to, before, ran);
    if (on_a) {
      for (const char* request : {"A/DVPARM.DAT", "A/CMB2.DAT"}) fs::remove(d.s.path(request));
    }
    EXPECT_TRUE(d.diskette() == diskette) << "the diskette changed";
  }
}

// A rebuild killed at each step of each join, section 1 included, then run
// again: the file is rebuilt, byte for byte. The killed rebuild runs a
// section-join of the test's own beside a copy of combine-job, the real one
// for the joins before, then the step, which kills combine-job.
TEST(ToFile, ARebuildKilledAtEachStepOfEachJoinIsRebuiltByTheRerun) {
  struct Step {
    const char* name;
    const char* script;
  } steps[] = {
      {"before section-join joins", "kill -9 $PPID\n"},
      {"halfway through the join", "head -c 700 \"${1#INFILE1=}\" >> \"${2#INFILE2=}\"\nkill -9 $PPID\n"},
      {"after the join, before its check and cut", "\"$(dirname \"$0\")/real-section-join\" \"$@\"\nkill -9 $PPID\n"},
  };
  for (const Step& step : steps) {
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE(std::string(step.name) + ", section " + std::to_string(n));
      Divided d;
      const std::string job = e2e::program_without_shipped_files("combine-job", d.s);
      fs::copy_file(e2e::bin_dir() + "/section-join", d.s.path("bin/real-section-join"));
      const std::string count = d.s.path("joins");
      d.s.write("bin/section-join", "#!/bin/sh\necho x >> '" + count + "'\nif [ $(wc -l < '" + count + "') -lt " +
                                        std::to_string(n) + " ]; then exec \"$(dirname \"$0\")/real-section-join\" " +
                                        "\"$@\"; fi\n" + step.script);
      fs::permissions(d.s.path("bin/section-join"), fs::perms::owner_all);
      e2e::Result killed = e2e::run(job, {"--rebuild"}, d.s.path("join"), std::string(6, '\n'), d.env());
      ASSERT_EQ(killed.status, 128 + 9) << killed.out << killed.err;

      e2e::Result again = e2e::run("combine-job", {"--rebuild"}, d.s.path("join"), std::string(6, '\n'), d.env());
      EXPECT_EQ(again.status, 0) << again.out << again.err;
      EXPECT_TRUE(d.s.read("join/BIG.DAT") == d.big) << again.out << again.err;
    }
  }
}

// The name of the join's private copy taken by something else: it is left
// as it is, and so is whatever it leads to; nothing is joined.
TEST(ToFile, APrivateCopysNameTakenByAnythingElseIsLeftAsItIs) {
  const std::string notes = "the operator's own notes\n";
  struct {
    const char* name;
    std::function<void(const Divided&)> make;
    const char* says;
  } cases[] = {
      {"a hard link",
       [](const Divided& d) { fs::create_hard_link(d.s.path("join/notes.txt"), d.s.path("join/SYSCB2.$$$")); },
       "SYSCB2.$$$ is a file with 2 names (a hard link), where the join copies the section; it is left as it is"},
      {"a symbolic link",
       [](const Divided& d) { fs::create_symlink(d.s.path("join/notes.txt"), d.s.path("join/SYSCB2.$$$")); },
       "SYSCB2.$$$ is a symbolic link, where the join copies the section"},
      {"a FIFO", [](const Divided& d) { ASSERT_EQ(mkfifo(d.s.path("join/SYSCB2.$$$").c_str(), 0600), 0); },
       "SYSCB2.$$$ is a FIFO, socket or device, where the join copies the section"},
      {"a folder",
       [&](const Divided& d) {
         d.s.make_dir("join/SYSCB2.$$$");
         d.s.write("join/SYSCB2.$$$/notes.txt", notes);
       },
       "SYSCB2.$$$ is a folder, where the join copies the section"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Divided d;
    d.s.write("join/notes.txt", notes);
    c.make(d);
    e2e::Result ran = d.join(1);
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    EXPECT_TRUE(contains(ran.err, c.says)) << ran.err;
    EXPECT_EQ(d.s.read("join/notes.txt"), notes);
    EXPECT_TRUE(fs::exists(fs::symlink_status(d.s.path("join/SYSCB2.$$$")))) << "the name was taken away";
    EXPECT_EQ(d.s.read("join/BIG.DAT"), "<missing>");
  }
}

// A damaged diskette asked for again: each try shows the job's prompt
// alone, never the join's own that the job answered.
TEST(ToFile, EachTryOfADamagedDisketteShowsOnePrompt) {
  Divided d;
  std::string section = d.section(2);
  section[1000] = static_cast<char>(section[1000] ^ 1);
  d.s.write("A/FILSEC2.DAT", section);
  e2e::Result ran = e2e::run("combine-job", {"--rebuild"}, d.s.path("join"), "\n\n\nS\n", d.env());
  EXPECT_EQ(ran.status, 4) << ran.out << ran.err;
  const std::string said = ran.out + ran.err;
  EXPECT_EQ(count_of(said, "Insert diskette 2 of 3"), 3u) << said;
  EXPECT_EQ(count_of(said, "FILSEC2.DAT was not joined; insert another copy of diskette 2"), 2u) << said;
  EXPECT_FALSE(contains(said, "Insert the diskette holding")) << said;
  EXPECT_TRUE(d.s.read("join/BIG.DAT") == d.first(1));
}

}  // namespace
