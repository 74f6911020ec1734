// divide-job --recovery=M with the built programs: on a folder that takes
// every diskette side by side, the recovery diskettes after the sections,
// their blocks the code's (block 1 the XOR of the sections), kept on a
// rerun and written again alone; on a real FAT12 image, the fullest
// recovery diskette there is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

// The SHA-256 of a file, as sha256sum gives it.
std::string sha256_of(const std::string& path) {
  std::string hex(64, '\0');
  FILE* sum = popen(("sha256sum " + e2e::shell_quote(path)).c_str(), "r");
  if (!sum) return "";
  const size_t got = fread(hex.data(), 1, hex.size(), sum);
  pclose(sum);
  return got == hex.size() ? hex : "";
}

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
  // The prompts go where the operator sees them, the lines of what was done to standard output.
  EXPECT_TRUE(contains(divided.err,
                       "Insert diskette 3 of 3 in drive A: and press Enter\nInsert recovery diskette 1 "
                       "of 2 in drive A: and press Enter\nInsert recovery diskette 2 of 2"))
      << divided.err;
  EXPECT_TRUE(contains(divided.out,
                       "FILSEC3.DAT written to A: and verified, 1024 bytes\nFILREC1.DAT written to A: "
                       "and verified, 1106944 bytes\n"))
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

// ---- The rebuild with lost diskettes.

// Every count of recovery diskettes against no loss, one, M and M + 1, for
// one, three and six sections, the last shorter or longer than the others.
// Diskette 1, which tells the rebuild the job, is lost by a damaged
// section (taken as lost once its join says so), any other by L at its
// prompt: the file comes back byte for byte, or M + 1 losses are refused
// as soon as they are known, the file holding the sections before them.
TEST(RecoveryJobs, LostDiskettesAreRebuiltFromAsManyRecoveryDiskettes) {
  const struct {
    size_t size;
    const char* drive_type;
  } files[] = {
      {1000, "2"},                    // one section
      {2 * kSection + 777, "2"},      // three, the last shorter
      {5 * kSection + 1500000, "4"},  // six, the last longer
  };
  for (const auto& f : files) {
    const int k = f.size <= kSection ? 1 : f.size <= 3 * kSection ? 3 : 6;
    for (int m = 1; m <= 3; ++m) {
      Desk d;
      const std::string original = e2e::pattern(f.size, static_cast<unsigned>(m));
      d.s.write("here/BIG.DAT", original);
      e2e::Result divided = d.run(
          "divide-job", {"--drive-type=" + std::string(f.drive_type), "--recovery=" + std::to_string(m), "BIG.DAT"});
      ASSERT_EQ(divided.status, 0) << divided.out << divided.err;
      const std::map<std::string, std::string> diskettes = d.files_in("A");
      for (int losses : {0, 1, m, m + 1}) {
        if (losses > k) continue;  // only sections are lost here
        SCOPED_TRACE(::testing::Message() << k << " sections, " << m << " recovery diskettes, " << losses << " lost");
        for (const auto& [name, bytes] : diskettes) d.s.write("A/" + name, bytes);
        fs::remove_all(d.s.path("there"));
        d.s.make_dir("there");
        // The last `losses` sections lost.
        std::vector<bool> lost(static_cast<size_t>(k + 1), false);
        for (int n = k - losses + 1; n <= k; ++n) lost[static_cast<size_t>(n)] = true;
        if (lost[1]) {
          std::string section = diskettes.at("FILSEC1.DAT");
          section[3] = static_cast<char>(section[3] ^ 1);
          d.s.write("A/FILSEC1.DAT", section);
        }
        std::string answers = "\n";
        for (int n = 2; n <= k; ++n) answers += lost[static_cast<size_t>(n)] ? "L\n" : "\n";
        answers += std::string(static_cast<size_t>(m), '\n');
        e2e::Result rebuilt = e2e::run("combine-job", {"--rebuild"}, d.s.path("there"), answers, d.env());
        if (losses <= m) {
          EXPECT_EQ(rebuilt.status, 0) << rebuilt.out << rebuilt.err;
          EXPECT_TRUE(d.s.read("there/BIG.DAT") == original) << "not the divided file";
          if (losses > 0) {
            EXPECT_TRUE(contains(rebuilt.out, "checksum matches (diskette")) << rebuilt.out;
          }
          continue;
        }
        EXPECT_EQ(rebuilt.status, 1) << rebuilt.out << rebuilt.err;
        EXPECT_TRUE(contains(rebuilt.err, "BIG.DAT cannot be rebuilt: diskettes ")) << rebuilt.err;
        const size_t first_lost = static_cast<size_t>(k - losses);
        EXPECT_TRUE(d.s.read("there/BIG.DAT") == original.substr(0, first_lost * kSection))
            << "the file holds more or less than the sections before the first lost one";
        EXPECT_TRUE(fs::is_empty(d.s.path("tmp"))) << "a private folder stays behind";
      }
    }
  }
}

// A forged recovery block with a matching checksum file and record gives a
// section that fails its checksum: refused, nothing of it joined. A
// recovery diskette of another job is not taken. A rebuild stopped at the
// recovery diskettes goes on when the same command runs again.
TEST(RecoveryJobs, ARebuildTakesOnlyRecoveryDiskettesThatRebuildTheFile) {
  Desk d;
  const std::string original = e2e::pattern(2 * kSection + 777, 21);
  d.s.write("here/BIG.DAT", original);
  ASSERT_EQ(d.run("divide-job", {"--recovery=2", "BIG.DAT"}).status, 0);
  const std::map<std::string, std::string> diskettes = d.files_in("A");
  d.s.write("here/OTHER.DAT", e2e::pattern(2 * kSection + 777, 22));
  fs::remove_all(d.s.path("A"));
  d.s.make_dir("A");
  ASSERT_EQ(d.run("divide-job", {"--recovery=2", "OTHER.DAT"}).status, 0);
  const std::map<std::string, std::string> other = d.files_in("A");

  auto put = [&d](const std::map<std::string, std::string>& files) {
    fs::remove_all(d.s.path("A"));
    d.s.make_dir("A");
    for (const auto& [name, bytes] : files) d.s.write("A/" + name, bytes);
  };
  auto rebuild = [&d](const std::string& answers) {
    return e2e::run("combine-job", {"--rebuild"}, d.s.path("there"), answers, d.env());
  };

  // Forged: the block changed, its .SUM and its record's BLOCK line made to match.
  std::map<std::string, std::string> forged = diskettes;
  forged["FILREC1.DAT"][100] ^= 1;
  forged.erase("FILREC2.DAT");
  forged.erase("FILREC2.SUM");
  forged.erase("FILREC2.JOB");
  {
    d.s.write("forged", forged["FILREC1.DAT"]);
    const std::string sum = sha256_of(d.s.path("forged"));
    const std::string old_sum = forged["FILREC1.SUM"].substr(0, 64);
    forged["FILREC1.SUM"].replace(0, 64, sum);
    std::string& record = forged["FILREC1.JOB"];
    record.replace(record.find(old_sum), 64, sum);
  }
  put(forged);
  e2e::Result refused = rebuild("\nL\n\n\n");
  EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
  EXPECT_TRUE(contains(refused.err, "the rebuilt FILSEC2.DAT does not match the checksum of its")) << refused.err;
  EXPECT_TRUE(d.s.read("there/BIG.DAT") == original.substr(0, kSection)) << "a forged section was joined";

  // A damaged recovery diskette is passed over for another.
  std::map<std::string, std::string> damaged = diskettes;
  damaged["FILREC1.DAT"][7] ^= 1;
  put(damaged);
  fs::remove(d.s.path("there/BIG.DAT"));
  e2e::Result passed_over = rebuild("\nL\n\n\n\n");
  EXPECT_EQ(passed_over.status, 0) << passed_over.out << passed_over.err;
  EXPECT_TRUE(contains(passed_over.err, "recovery diskette 1 of BIG.DAT: FILREC1.DAT is damaged")) << passed_over.err;
  EXPECT_TRUE(contains(passed_over.out, "(diskette 2 rebuilt from recovery diskette 2)")) << passed_over.out;
  EXPECT_TRUE(d.s.read("there/BIG.DAT") == original);

  // A recovery diskette where a section's is asked for, with none lost.
  std::map<std::string, std::string> first_and_recovery;
  for (const char* name : {"FILSEC1.DAT", "FILSEC1.SUM", "FILSEC1.JOB", "FILREC1.DAT", "FILREC1.SUM", "FILREC1.JOB"})
    first_and_recovery[name] = diskettes.at(name);
  put(first_and_recovery);
  fs::remove(d.s.path("there/BIG.DAT"));
  e2e::Result not_needed = rebuild("\n\nS\n");
  EXPECT_EQ(not_needed.status, 4) << not_needed.out << not_needed.err;
  EXPECT_TRUE(contains(not_needed.err,
                       "this is recovery diskette 1 of BIG.DAT, not needed while no diskette is lost; "
                       "insert diskette 2"))
      << not_needed.err;
  fs::remove(d.s.path("there/BIG.DAT"));

  // Another job's recovery diskette, then S; the same command goes on.
  std::map<std::string, std::string> mixed = diskettes;
  for (const char* extension : {"DAT", "SUM", "JOB"}) {
    mixed.erase(std::string("FILREC2.") + extension);
    mixed[std::string("FILREC1.") + extension] = other.at(std::string("FILREC1.") + extension);
  }
  put(mixed);
  e2e::Result stopped = rebuild("\nL\n\n\nS\n");
  EXPECT_EQ(stopped.status, 4) << stopped.out << stopped.err;
  EXPECT_TRUE(contains(stopped.err, "this is no recovery diskette of BIG.DAT")) << stopped.err;
  EXPECT_TRUE(contains(stopped.err, "stopped: BIG.DAT holds section 1 of 3; run the same command again"))
      << stopped.err;
  put(diskettes);
  e2e::Result again = rebuild("\nL\n\n\n");
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_TRUE(contains(again.out, "already holds section 1 of 3 of this job; going on with section 2")) << again.out;
  EXPECT_TRUE(contains(again.out,
                       "BIG.DAT rebuilt: 2214665 bytes, checksum matches (diskette 2 rebuilt from "
                       "recovery diskette 1)"))
      << again.out;
  EXPECT_TRUE(d.s.read("there/BIG.DAT") == original);
}

// ---- A real FAT12 image of drive type 2, mounted with fusefat.

bool images_available() {
  return std::system(
             "{ command -v fusefat && command -v fusermount && command -v mkfs.fat; } >/dev/null && test -e "
             "/dev/fuse") == 0;
}

// The largest file of each drive type, with a name of 255 bytes and three
// recovery diskettes: its last section, and so every recovery block, fills
// the type's diskette beside its checksum and the longest job record.
TEST(RecoveryJobsFat12, TheFullestRecoveryDisketteOfEachDriveTypeFitsARealImage) {
  if (!images_available()) GTEST_SKIP() << "fusefat, fusermount or mkfs.fat is missing";
  const struct {
    const char* drive_type;
    const char* kilobytes;  // of the image, as mkfs.fat -C takes them
    size_t last_section;    // the largest for the type
  } types[] = {{"1", "1200", 1212416}, {"2", "1440", 1456128}, {"4", "2880", 2929664}};
  for (const auto& t : types) {
    SCOPED_TRACE(std::string("drive type ") + t.drive_type);
    Desk d;
    const std::string name = std::string(251, 'n') + ".bin";
    d.s.write("here/" + name, e2e::pattern(5 * kSection + t.last_section, 3));
    const std::string image = d.s.path("IMG");
    ASSERT_EQ(std::system(("mkfs.fat -C " + e2e::shell_quote(image) + " " + t.kilobytes + " >/dev/null").c_str()), 0);
    const std::string mount = "fusefat -o rw+ " + e2e::shell_quote(image) + " " + e2e::shell_quote(d.s.path("A"));
    const std::string unmount = "fusermount -u " + e2e::shell_quote(d.s.path("A"));
    if (std::system((mount + " >/dev/null 2>&1").c_str()) != 0) GTEST_SKIP() << "FUSE cannot mount here";

    e2e::Result written =
        d.run("divide-job", {"--drive-type=" + std::string(t.drive_type), "--recovery=3", "--diskette=R3", name});
    std::map<std::string, std::string> files = d.files_in("A");
    (void)!std::system(unmount.c_str());
    ASSERT_EQ(written.status, 0) << written.out << written.err;
    const std::string size = std::to_string(t.last_section);
    EXPECT_TRUE(contains(written.out, "FILREC3.DAT written to A: and verified, " + size + " bytes")) << written.out;
    ASSERT_EQ(files.count("FILREC3.JOB"), 1u);
    EXPECT_LE(files["FILREC3.JOB"].size(), 1024u);
    EXPECT_EQ(line_of(files["FILREC3.JOB"], "FILE"), "FILE " + name);
    EXPECT_EQ(line_of(files["FILREC3.JOB"], "BLOCK").substr(0, 9 + size.size()), "BLOCK 3 " + size + " ");
    EXPECT_EQ(files["FILREC3.DAT"].size(), t.last_section);
  }
}

}  // namespace
