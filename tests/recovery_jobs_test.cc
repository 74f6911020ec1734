// divide-job --recovery=M with the built programs: on a folder that takes
// every diskette side by side, the recovery diskettes after the sections,
// their blocks the code's (block 1 the XOR of the sections), kept on a
// rerun and written again alone; on a real FAT12 image, the fullest
// recovery diskette there is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/session.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using e2e::Scratch;

constexpr size_t kSection = 1106944;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Desk {
  Scratch s;
  Desk() {
    for (const char* dir : {"here", "A", "there", "tmp"}) s.make_dir(dir);
  }
  std::vector<std::string> env() const { return {"DOS_DRIVE_A=" + s.path("A"), "TMPDIR=" + s.path("tmp")}; }
  e2e::Result run(const std::string& job, const std::vector<std::string>& args, const std::string& dir = "here") const {
    return e2e::run(job, args, s.path(dir), std::string(12, '\n'), env());
  }
  std::map<std::string, std::string> files_in(const std::string& dir) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(s.path(dir)))
      files[entry.path().filename().string()] = s.read(dir + "/" + entry.path().filename().string());
    return files;
  }
};

// The line of a job record that begins with `key`.
std::string line_of(const std::string& record, const std::string& key) {
  size_t at = record.find("\n" + key);
  if (at == std::string::npos) return "";
  return record.substr(at + 1, record.find('\n', at + 1) - at - 1);
}

TEST(RecoveryJobs, RecoveryDiskettesFollowTheSectionsAndAreKeptOrWrittenAgainAlone) {
  Desk d;
  const std::string original = e2e::pattern(2 * kSection + 777, 9);  // three sections, the last short
  d.s.write("here/BIG.DAT", original);
  e2e::Result divided = d.run("divide-job", {"--recovery=2", "BIG.DAT"});
  ASSERT_EQ(divided.status, 0) << divided.out << divided.err;
  EXPECT_TRUE(contains(divided.out, "2 recovery diskettes: FILREC1.DAT and FILREC2.DAT of 1106944 bytes each"))
      << divided.out;
  EXPECT_TRUE(contains(divided.out,
                       "FILSEC3.DAT written to A: and verified, 1024 bytes\nInsert recovery diskette 1 of 2 in drive "
                       "A: and press Enter\nFILREC1.DAT written to A: and verified, 1106944 bytes\n"))
      << divided.out;
  EXPECT_TRUE(contains(divided.out, "BIG.DAT divided onto 3 diskettes and 2 recovery diskettes")) << divided.out;
  EXPECT_TRUE(contains(divided.out, "Next: take the 3 diskettes and the 2 recovery diskettes to the other machine"))
      << divided.out;

  const std::map<std::string, std::string> a = d.files_in("A");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : a) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"FILREC1.DAT", "FILREC1.JOB", "FILREC1.SUM", "FILREC2.DAT", "FILREC2.JOB",
                                      "FILREC2.SUM", "FILSEC1.DAT", "FILSEC1.JOB", "FILSEC1.SUM", "FILSEC2.DAT",
                                      "FILSEC2.JOB", "FILSEC2.SUM", "FILSEC3.DAT", "FILSEC3.JOB", "FILSEC3.SUM"}));
  std::string parity(kSection, '\0');
  for (int n = 1; n <= 3; ++n) {
    const std::string& section = a.at("FILSEC" + std::to_string(n) + ".DAT");
    for (size_t i = 0; i < section.size(); ++i) parity[i] ^= section[i];
  }
  EXPECT_TRUE(a.at("FILREC1.DAT") == parity) << "recovery block 1 is not the XOR of the sections";
  for (const char* r : {"1", "2"}) {
    const std::string record = a.at(std::string("FILREC") + r + ".JOB");
    EXPECT_EQ(record.rfind("DISKETTE SECTIONS JOB 2\n", 0), 0u) << record;
    EXPECT_EQ(line_of(record, "RECOVERY"), "RECOVERY 2 GF(2^8) 11D VANDERMONDE");
    EXPECT_EQ(line_of(record, "THIS"), std::string("THIS R") + r);
    EXPECT_EQ(line_of(record, "BLOCK"),
              std::string("BLOCK ") + r + " 1106944 " + a.at(std::string("FILREC") + r + ".SUM").substr(0, 64));
    EXPECT_EQ(a.at(std::string("FILREC") + r + ".SUM").substr(64), std::string("  FILREC") + r + ".DAT\n");
  }
  EXPECT_EQ(line_of(a.at("FILSEC2.JOB"), "THIS"), "THIS 2");

  e2e::Result again = d.run("divide-job", {"--recovery=2", "BIG.DAT"});
  ASSERT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_TRUE(contains(again.out, "recovery diskette 2 already holds FILREC2.DAT of this job, checked; kept"))
      << again.out;
  EXPECT_FALSE(contains(again.out, "written to A:")) << again.out;

  for (const char* extension : {"DAT", "SUM", "JOB"}) fs::remove(d.s.path("A/FILREC2.") + extension);
  e2e::Result alone = d.run("divide-job", {"--recovery=2", "--diskette=R2", "BIG.DAT"});
  ASSERT_EQ(alone.status, 0) << alone.out << alone.err;
  EXPECT_TRUE(contains(alone.out, "FILREC2.DAT of BIG.DAT written to recovery diskette 2 of 2")) << alone.out;
  EXPECT_FALSE(contains(alone.out, "FILSEC1.DAT")) << alone.out;
  EXPECT_TRUE(d.files_in("A") == a) << "the recovery diskette written again differs";

  // The data diskettes of a job with recovery diskettes join as any others.
  e2e::Result rebuilt = d.run("combine-job", {"--rebuild"}, "there");
  EXPECT_EQ(rebuilt.status, 0) << rebuilt.out << rebuilt.err;
  EXPECT_TRUE(d.s.read("there/BIG.DAT") == original);

  // The check with diskette 2 said lost: the file can be rebuilt all the same.
  e2e::Result check = e2e::run("combine-job", {"--check"}, d.s.path("there"), "\nL\n\n\n\n", d.env());
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_TRUE(contains(check.err, "diskette 2 of 3 (FILSEC2.DAT of BIG.DAT): missing (lost)")) << check.err;
  EXPECT_TRUE(contains(check.out, "recovery diskette 2 of 2 (FILREC2.DAT of BIG.DAT): whole")) << check.out;
  EXPECT_TRUE(contains(check.out, "BIG.DAT can be rebuilt: diskette 2 from one of recovery diskettes 1, 2"))
      << check.out;
  EXPECT_TRUE(fs::is_empty(d.s.path("tmp"))) << "a private folder stays behind";
}

// ---- A real FAT12 image of drive type 2, mounted with fusefat.

bool images_available() {
  return std::system(
             "{ command -v fusefat && command -v fusermount && command -v mkfs.fat; } >/dev/null && test -e "
             "/dev/fuse") == 0;
}

// The largest file for drive type 2, with a name of 255 bytes and three
// recovery diskettes: its last section, and so every recovery block, fills
// a 1.44 MB diskette beside its checksum and the longest job record.
TEST(RecoveryJobsFat12, TheFullestRecoveryDisketteFitsARealImage) {
  if (!images_available()) GTEST_SKIP() << "fusefat, fusermount or mkfs.fat is missing";
  Desk d;
  const std::string name = std::string(251, 'n') + ".bin";
  const size_t largest = 5 * kSection + 1456128;
  d.s.write("here/" + name, e2e::pattern(largest, 3));
  const std::string image = d.s.path("IMG");
  ASSERT_EQ(std::system(("mkfs.fat -C " + e2e::shell_quote(image) + " 1440 >/dev/null").c_str()), 0);
  const std::string mount = "fusefat -o rw+ " + e2e::shell_quote(image) + " " + e2e::shell_quote(d.s.path("A"));
  const std::string unmount = "fusermount -u " + e2e::shell_quote(d.s.path("A"));
  if (std::system((mount + " >/dev/null 2>&1").c_str()) != 0) GTEST_SKIP() << "FUSE cannot mount here";

  e2e::Result written = d.run("divide-job", {"--recovery=3", "--diskette=R3", name});
  std::map<std::string, std::string> files = d.files_in("A");
  (void)!std::system(unmount.c_str());
  ASSERT_EQ(written.status, 0) << written.out << written.err;
  EXPECT_TRUE(contains(written.out, "FILREC3.DAT written to A: and verified, 1456128 bytes")) << written.out;
  ASSERT_EQ(files.count("FILREC3.JOB"), 1u);
  EXPECT_LE(files["FILREC3.JOB"].size(), 1024u);
  EXPECT_EQ(line_of(files["FILREC3.JOB"], "FILE"), "FILE " + name);
  EXPECT_EQ(line_of(files["FILREC3.JOB"], "BLOCK").substr(0, 16), "BLOCK 3 1456128 ");
  EXPECT_EQ(files["FILREC3.DAT"].size(), 1456128u);
}

}  // namespace
