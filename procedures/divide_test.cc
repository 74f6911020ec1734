/*
 * Runs the divide procedures against an in-memory host and a scripted operator, then checks the
 * exit status, the messages and every byte left on the simulated diskettes. A run goes from
 * splitting the file, through checking the sections, to one prompt per diskette. DivideHost stands
 * in for the drive and for the operator's hands, so a test sets faults or hooks on it before the
 * call and reads its file map and shelf afterwards. The scripted answers drive the prompts, and
 * when they run out the divide stops. Most tests are tables of cases, with a fresh host built for
 * each case so that no fault carries over.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "procedures/arguments.h"
#include "procedures/job_record.h"
#include "procedures/procedures.h"
#include "procedures/testing/batch_programs.h"
#include "procedures/testing/scripted_operator.h"
#include "procedures/testing/test_host.h"

namespace procedures {
namespace {

using fw::FsStatus;
using fw::testing::Call;
using testing::bytes_of;
using testing::ScriptedOperator;
using testing::split_into_sections;
using testing::TestHost;

// Two sections, the second one short of a whole record: 24 bytes of
// padding.
constexpr int64_t kBigSize = kSectionBytes + 1000;
// The file name fills a field of 12 characters, the 7 of BIG.DAT and 5 blanks, before the closing
// period.
constexpr char kArgument[] = "INFILE1=BIG.DAT     .";

// Drive A: with an operator who takes out each diskette once its job
// record is on it and puts in an empty one before the next section is
// written, keeping the ones taken out in `shelf`. Faults of the host's own
// calls (renames, syncs, cache drops, removals) by DOS path.
struct DivideHost : TestHost {
  // With the default size the file is 1106944 + 1000 = 1107944 bytes, which gives two sections.
  // Tests that need another number of sections pass their own size.
  explicit DivideHost(int64_t size = kBigSize) {
    memory.files["BIG.DAT"] = bytes_of(size);
    drive_a.total_bytes = 1228800;  // a diskette of drive type 1, as SYSDV3 has it
    // The lambda stands in for section-split and captures this, so the host must stay at its
    // address while the divide runs. The after_split hook runs once the sections exist and before
    // the divide gets control back, which is the moment to damage or remove one.
    programs = [this](const std::string& program, const std::vector<std::string>& arguments) {
      EXPECT_EQ(program, "section-split");
      int status = split_into_sections(*this, arguments);
      if (after_split) after_split(*this);
      return status;
    };
  }

  // Serves two purposes, told apart by the folder. For "." it answers whether another run holds
  // the working folder. For any other folder it plays the moment after Enter at a diskette prompt,
  // so the change of diskettes happens here. The hold handed back is empty in both cases, so there
  // is nothing for the caller to release.
  FsStatus hold_folder(std::string_view folder, std::unique_ptr<FolderHold>* hold) override {
    hold->reset();
    if (folder == ".")
      return work_folder_held ? FsStatus::failure(fw::dos::kSharingViolation, EWOULDBLOCK) : FsStatus::success();
    // The diskette is changed only after a job record was renamed into place on it. After a failed
    // write the same diskette therefore stays in the drive for the next try, with whatever the
    // failure left on it.
    if (changes_diskettes && job_record_put) {
      // Cleared so that the next Enter takes out the new diskette only once it has a job record of
      // its own. Otherwise a retry on diskette 2 would shelve it half written.
      job_record_put = false;
      shelf.emplace_back();
      // The loop advances through the iterator that erase returns, because erasing an entry
      // invalidates the iterator to it.
      for (auto file = memory.files.begin(); file != memory.files.end();)
        if (file->first.rfind("A:\\", 0) == 0) {
          // The bytes are copied to the shelf before the entry goes, under the same A: name, so
          // that a shelved diskette can be checked in the same way as on_a().
          shelf.back()[file->first] = file->second;
          file = memory.files.erase(file);
        } else {
          ++file;
        }
    }
    // Counts prompts answered with Enter, retries included, not distinct diskettes. The count is
    // raised before the hook runs, so at_enter sees 1 at the first prompt and finds the drive
    // already emptied if the diskette was changed.
    ++diskettes_inserted;
    if (at_enter) at_enter(*this);
    return FsStatus::success();
  }
  FsStatus rename(std::string_view from, std::string_view to) override {
    // Failures are looked up by the new name, not the temporary one. Returning here leaves
    // job_record_put unset, so a job record whose rename fails does not cause the diskette to be
    // taken out.
    if (failed(rename_failures, to)) return rename_failures[std::string(to)];
    // The job record's rename marks the diskette as finished. The flag stays set through later
    // renames until hold_folder clears it. The target name needs at least four characters, because
    // substr throws when the start lies past the end.
    job_record_put = job_record_put || to.substr(to.size() - 4) == ".JOB";
    return TestHost::rename(from, to);
  }
  // A failure set here stops the divide from reading a file back from the medium itself, which it
  // must report rather than verify from cached bytes.
  FsStatus drop_cached(std::string_view path) override {
    return failed(drop_failures, path) ? drop_failures[std::string(path)] : TestHost::drop_cached(path);
  }
  FsStatus remove(std::string_view path) override {
    return failed(remove_failures, path) ? remove_failures[std::string(path)] : TestHost::remove(path);
  }
  FsStatus sync_folder(std::string_view) override { return folder_sync; }

  // The files on A: now, and those of each diskette taken out before.
  std::map<std::string, std::string> on_a() const {
    // A copy is built, so a test can keep it or change it after the host has moved on. In a run of
    // two diskettes it holds the second one, since the first went to the shelf at the second
    // prompt.
    std::map<std::string, std::string> files;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    for (const auto& [name, bytes] : memory.files)
      if (name.rfind("A:\\", 0) == 0) files[name] = bytes;
    return files;
  }

  // Runs when section-split has returned, whatever its status, and before the divide checks the
  // sections.
  std::function<void(TestHost&)> after_split;
  std::function<void(DivideHost&)> at_enter;  // once the operator has pressed Enter at a diskette prompt
  // False plays a stick that stays in the drive, so that several sections end up side by side on
  // it.
  bool changes_diskettes = true;
  bool work_folder_held = false;  // by another run
  int diskettes_inserted = 0;
  std::vector<std::map<std::string, std::string>> shelf;
  // Keyed by the exact DOS path: the target name for a rename, the file itself for a cache drop or
  // a removal. An entry is not used up, so the call fails again at each retry.
  std::map<std::string, FsStatus> rename_failures, drop_failures, remove_failures;
  FsStatus folder_sync;

 private:
  static bool failed(const std::map<std::string, FsStatus>& failures, std::string_view path) {
    return failures.count(std::string(path)) != 0;
  }
  bool job_record_put = false;  // on the diskette in the drive, by this run
};

// XOR with a nonzero mask changes the byte whatever it was and keeps the length, so only a
// comparison of contents can notice. The string must not be empty.
void flip_first_byte(std::string& bytes) { bytes[0] = static_cast<char>(bytes[0] ^ 0x5A); }

// What a failure may leave on A:: temporaries, or a diskette whose job
// record, where it has one, is beside its own section, whole.
void expect_no_false_section(const std::map<std::string, std::string>& files, const std::string& big) {
  // The section number is taken from the file name, and every possible number is tried, so a stray
  // job record of a section the file does not have would also be examined.
  for (int n = 1; n <= kMostSections; ++n) {
    auto job_file = files.find("A:\\" + section_file(n, "JOB"));
    if (job_file == files.end()) continue;
    JobRecord job;
    if (!parse_job_record(job_file->second, &job)) continue;  // no job's record: no section
    auto section = files.find("A:\\" + section_file(n));
    // ASSERT leaves this helper only; the calling test goes on with its other checks.
    ASSERT_NE(section, files.end()) << "a job record without its section";
    // Section n starts at (n - 1) * 1106944 in the undivided file. The slice stops at the end of
    // the file, so for the default size section 2 yields 1000 bytes.
    std::string expected = big.substr(static_cast<size_t>((n - 1) * kSectionBytes), static_cast<size_t>(kSectionBytes));
    // The tail grows with zero bytes to the size its job record states, here from 1000 to 1024,
    // because that is how a short last section is written.
    expected.resize(static_cast<size_t>(job.sections[n - 1].size), '\0');
    EXPECT_EQ(section->second, expected) << section_file(n) << " beside its job record is not its section";
  }
}

// One run with one fault. The setup changes a fresh host, the answers are typed in order, and the
// rest is what must come out. A verified second section is not a field of its own, because it must
// be reported exactly when the status is kDone.
struct DivideCase {
  const char* name;
  std::function<void(DivideHost&)> setup;
  const char* answers;
  int status;
  const char* says;  // on standard output or standard error
  bool section_1_verified;
  // By default no note may appear at all. A case that expects a note has to replace this with text
  // that must still be missing, or it would fail on its own message.
  const char* never_says = "note:";
  // Derived from the expected message, so that a case which makes a removal fail is excused from
  // the check that nothing is left behind, without another flag to keep in step.
  bool remove_failures_expected() const { return std::string(says).find("could not be removed") != std::string::npos; }
};

// The temporary names of the diskette files left on a diskette.
std::vector<std::string> temporaries_on(const std::map<std::string, std::string>& files) {
  // The names come out in the order of the map, sorted, so a test can compare the result with a
  // fixed list.
  std::vector<std::string> left;
  for (const auto& [name, bytes] : files)
    for (const char* extension : {".TMD", ".TMS", ".TMJ"})
      if (name.ends_with(extension)) left.push_back(name);
  return left;
}

// Every way a diskette can fail the divide: each is told with its cause,
// never as written and verified, Enter tries again, and no diskette holds
// a job record beside a section that is not its own.
TEST(Divide, SaysWhyEachDisketteFailsAndNeverCallsItVerified) {
  // Many setups capture this by reference, some of them inside hooks that run during the divide,
  // so it must outlive the loop over the cases.
  const FsStatus eio = FsStatus::critical_error(EIO);
  // clang-format off
  const DivideCase cases[] = {
      {"two diskettes", [](DivideHost&) {}, "\n\n", kDone, "BIG.DAT divided onto 2 diskettes", true},
      {"drive A: not mapped", [](DivideHost& h) { h.drive_a_mapped = false; }, "", kRefused,
       "SYSDV3: drive A: is not mapped", false},
      {"no such file", [](DivideHost& h) { h.memory.files.erase("BIG.DAT"); }, "", kRefused,
       "SYSDV3: BIG.DAT is not there (no such file)", false},
      {"another divide in this folder", [](DivideHost& h) { h.work_folder_held = true; }, "\n\n", kRefused,
       "SYSDV3: another divide is at work in the current directory; nothing was changed", false},
      {"a full diskette", [](DivideHost& h) { h.drive_a.free_bytes = 1000000; }, "\n", kStopped,
       "FILSEC1.DAT was not written: the diskette in drive A: has 1000000 bytes free, 1107968 are needed", false},
      {"a write-protected diskette", [](DivideHost& h) { h.drive_a.read_only = true; }, "\n", kStopped,
       "FILSEC1.DAT was not written: the diskette in drive A: is write-protected (read-only)", false},
      {"a folder this process may not write", [](DivideHost& h) { h.drive_a.write_refused = EACCES; }, "\n", kStopped,
       "the diskette in drive A: cannot be written: Permission denied", false},
      {"a medium that cannot be examined", [](DivideHost& h) { h.drive_a_refusal = FsStatus::critical_error(EIO); },
       "\n", kStopped, "drive A: (/media/floppy) cannot be examined: Input/output error", false},
      {"a medium that reports no size",
       [](DivideHost& h) { h.drive_a.total_bytes = h.drive_a.free_bytes = 0; }, "\n\n", kDone,
       "note: the medium in drive A: tells no size; written without the free-space check", true, "holds 0 bytes"},
      {"a medium of another drive type", [](DivideHost& h) { h.drive_a.total_bytes = 1474560; }, "\n\n", kDone,
       "note: the medium in drive A: holds 1474560 bytes; drive type 1 is a 5.25-inch drive", true, "never"},
      {"ENOSPC at the section, then another diskette",
       [](DivideHost& h) { h.faults.add({Call::kWrite, "A:\\FILSEC1.TMD", 0, FsStatus::failure(31, ENOSPC)}); },
       "\n\n\n", kDone,
       "FILSEC1.DAT was not written: cannot write A:\\FILSEC1.TMD (/media/floppy/FILSEC1.TMD): No space left on device",
       true},
      {"EIO at the checksum file",
       [](DivideHost& h) { h.faults.add({Call::kWrite, "A:\\FILSEC1.TMS", 0, FsStatus::critical_error(EIO)}); }, "\n",
       kStopped, "cannot write A:\\FILSEC1.TMS (/media/floppy/FILSEC1.TMS): Input/output error", false},
      {"EPERM at the section (fusefat on a full image)",
       [](DivideHost& h) { h.faults.add({Call::kWrite, "A:\\FILSEC1.TMD", 0, FsStatus::failure(5, EPERM)}); }, "\n",
       kStopped,
       "FILSEC1.DAT was not written: cannot write A:\\FILSEC1.TMD (/media/floppy/FILSEC1.TMD): Operation not "
       "permitted; the diskette in drive A: is probably full",
       false},
      {"EFBIG at the checksum file",
       [](DivideHost& h) { h.faults.add({Call::kWrite, "A:\\FILSEC1.TMS", 0, FsStatus::failure(5, EFBIG)}); }, "\n",
       kStopped, "File too large; the diskette in drive A: is probably full", false},
      {"a temporary that cannot be removed after a failed write",
       [&](DivideHost& h) {
         // Two faults are needed. The failed checksum write makes the divide clean up the
         // section's temporary, and only then can the failing removal show. The note about the
         // leftover must come in addition to the cause.
         h.faults.add({Call::kWrite, "A:\\FILSEC1.TMS", 0, eio});
         h.remove_failures["A:\\FILSEC1.TMD"] = eio;
       },
       "\n", kStopped, "note: A:\\FILSEC1.TMD could not be removed: Input/output error", false, "never"},
      {"ENOSPC at the job record",
       [](DivideHost& h) { h.faults.add({Call::kOpen, "A:\\FILSEC1.TMJ", 0, FsStatus::failure(31, ENOSPC)}); }, "\n",
       kStopped, "cannot write A:\\FILSEC1.TMJ (/media/floppy/FILSEC1.TMJ): No space left on device", false},
      {"the section's sync or cache drop fails", [&](DivideHost& h) { h.drop_failures["A:\\FILSEC1.TMD"] = eio; },
       "\n", kStopped,
       "cannot read back from the medium A:\\FILSEC1.TMD (/media/floppy/FILSEC1.TMD): Input/output error", false},
      {"the job record's cache drop fails",
       [](DivideHost& h) { h.drop_failures["A:\\FILSEC1.TMJ"] = FsStatus::failure(87, EINVAL); }, "\n", kStopped,
       "cannot read back from the medium A:\\FILSEC1.TMJ (/media/floppy/FILSEC1.TMJ): Invalid argument", false},
      {"the section's rename fails", [&](DivideHost& h) { h.rename_failures["A:\\FILSEC1.DAT"] = eio; }, "\n",
       kStopped, "cannot rename A:\\FILSEC1.TMD to A:\\FILSEC1.DAT: Input/output error", false},
      {"the job record's rename fails", [&](DivideHost& h) { h.rename_failures["A:\\FILSEC1.JOB"] = eio; }, "\n",
       kStopped, "cannot rename A:\\FILSEC1.TMJ to A:\\FILSEC1.JOB: Input/output error", false},
      {"the folder's sync fails", [&](DivideHost& h) { h.folder_sync = eio; }, "\n", kStopped,
       "cannot sync the folder of drive A:: Input/output error", false},
      {"a section on the diskette that cannot be examined",
       [&](DivideHost& h) {
         // The file is there but its facts cannot be read. The divide must stop with that error,
         // and not take the section for absent and write over it.
         h.memory.files["A:\\FILSEC1.DAT"] = "an older file";
         h.facts_failures["A:\\FILSEC1.DAT"] = eio;
       },
       "\n", kStopped,
       "FILSEC1.DAT was not written: cannot examine A:\\FILSEC1.DAT (/media/floppy/FILSEC1.DAT): Input/output error",
       false},
      {"a job record on the diskette that cannot be examined",
       [&](DivideHost& h) { h.facts_failures["A:\\FILSEC1.JOB"] = eio; }, "\n", kStopped,
       "FILSEC1.DAT was not written: cannot examine A:\\FILSEC1.JOB (/media/floppy/FILSEC1.JOB): Input/output error",
       false},
      {"a checksum file on the diskette that cannot be examined",
       [&](DivideHost& h) { h.facts_failures["A:\\FILSEC1.SUM"] = eio; }, "\n", kStopped,
       "FILSEC1.DAT was not written: cannot examine A:\\FILSEC1.SUM (/media/floppy/FILSEC1.SUM): Input/output error",
       false},
      {"the file to divide cannot be examined", [&](DivideHost& h) { h.facts_failures["BIG.DAT"] = eio; }, "",
       kRefused, "SYSDV3: cannot examine BIG.DAT: Input/output error", false},
      {"the request cannot be examined", [&](DivideHost& h) { h.facts_failures["DVPARM.DAT"] = eio; }, "", kStopped,
       "SYSDV3: cannot examine DVPARM.DAT: Input/output error", false},
      {"a section left that cannot be examined",
       [&](DivideHost& h) { h.after_split = [&](TestHost& t) { t.facts_failures["FILSEC2.DAT"] = eio; }; }, "",
       kStopped, "SYSDV3: cannot examine FILSEC2.DAT: Input/output error", false},
      {"EIO reading the section back",
       [](DivideHost& h) { h.faults.add({Call::kRead, "A:\\FILSEC1.TMD", 0, FsStatus::critical_error(EIO)}); }, "\n",
       kStopped, "cannot read A:\\FILSEC1.TMD (/media/floppy/FILSEC1.TMD): Input/output error", false},
      {"a medium that gives back other bytes",
       [](DivideHost& h) { h.medium_changes["A:\\FILSEC1.TMD"] = flip_first_byte; }, "\n", kStopped,
       "A:\\FILSEC1.DAT read back differs from the section divided", false},
      {"a medium that gives back more bytes",
       [](DivideHost& h) { h.medium_changes["A:\\FILSEC1.TMD"] = [](std::string& b) { b += '\0'; }; }, "\n",
       kStopped, "A:\\FILSEC1.DAT read back differs from the section divided", false},
      {"a medium that gives back fewer bytes",
       [](DivideHost& h) { h.medium_changes["A:\\FILSEC1.TMD"] = [](std::string& b) { b.pop_back(); }; }, "\n",
       kStopped, "A:\\FILSEC1.DAT read back differs from the section divided", false},
      {"a job record that reads back otherwise",
       [](DivideHost& h) { h.medium_changes["A:\\FILSEC1.TMJ"] = flip_first_byte; }, "\n", kStopped,
       "A:\\FILSEC1.TMJ read back differs from what was written", false},
      {"a second run rewrites a working section while the divide waits",
       [](DivideHost& h) {
         // The change comes at the second prompt, after the sections were checked against BIG.DAT
         // and after section 1 was verified. What reaches diskette 2 then equals the working file
         // but not the section that was divided, so comparing the two files alone would not notice
         // it.
         h.at_enter = [](DivideHost& t) {
           if (t.diskettes_inserted == 2) flip_first_byte(t.memory.files["FILSEC2.DAT"]);
         };
       },
       "\n\n", kStopped, "A:\\FILSEC2.DAT read back differs from the section divided", true},
      {"section-split fails", [](DivideHost& h) { h.programs = [](auto&, auto&) { return 2; }; }, "", kStopped,
       "section-split ended with exit status 2; nothing was written to diskettes", false},
      {"section-split cannot start", [](DivideHost& h) { h.programs = nullptr; }, "", kStopped,
       "section-split could not be started: No such file or directory", false},
      {"a section that differs in a byte",
       [](DivideHost& h) { h.after_split = [](TestHost& t) { flip_first_byte(t.memory.files["FILSEC2.DAT"]); }; }, "",
       kStopped, "the sections of section-split do not give back BIG.DAT; nothing was written to diskettes", false},
      {"a section a record short",
       [](DivideHost& h) { h.after_split = [](TestHost& t) { t.memory.files["FILSEC2.DAT"].resize(512); }; }, "",
       kStopped, "the sections of section-split do not give back BIG.DAT", false},
      {"a section missing", [](DivideHost& h) { h.after_split = [](TestHost& t) { t.memory.files.erase("FILSEC6.DAT"); }; },
       "", kStopped, "section-split left no FILSEC6.DAT", false},
      {"the padded copy cannot be removed",
       [](DivideHost& h) { h.remove_failures["SPLITPAD.DAT"] = FsStatus::failure(5, EACCES); }, "\n\n", kDone,
       "note: SPLITPAD.DAT could not be removed: Permission denied", true, "never"},
      {"interrupted reading the file", [](DivideHost& h) { h.interrupt_at_open = "BIG.DAT"; }, "\n\n", kStopped,
       "SYSDV3: interrupted while BIG.DAT was read", false},
      {"interrupted checking the sections", [](DivideHost& h) { h.interrupt_at_open = "FILSEC1.DAT"; }, "\n\n",
       kStopped, "SYSDV3: interrupted while FILSEC1.DAT was read", false},
      {"interrupted writing the section", [](DivideHost& h) { h.interrupt_at_open = "A:\\FILSEC1.TMD"; }, "\n",
       kStopped,
       "SYSDV3: interrupted while writing FILSEC1.DAT to A: (nothing of FILSEC1.DAT is kept on the diskette): no "
       "section is on a diskette",
       false},
      {"interrupted checking what a diskette holds",
       [](DivideHost& h) {
         // There must be a job record on the diskette for the divide to open, since the break-in
         // is tied to that opening.
         h.memory.files["A:\\FILSEC1.JOB"] = "DISKETTE SECTIONS JOB 1\n";
         h.interrupt_at_open = "A:\\FILSEC1.JOB";
       },
       "\n", kStopped,
       "SYSDV3: interrupted while checking what the diskette in drive A: holds (the diskette was not changed)", false},
      {"interrupted at the job record", [](DivideHost& h) { h.interrupt_at_open = "A:\\FILSEC1.TMJ"; }, "\n",
       kStopped, "SYSDV3: interrupted while reading back FILSEC1.JOB from A:", false},
      {"an empty drive that /etc/fstab mounts, asked for at each prompt",
       [](DivideHost& h) {
         // Nothing is mounted, and fstab names the mount point, so the folder belongs to the
         // host's disk and must not be written. The plain folder case below has the same unmounted
         // state without the fstab entry and is accepted as the drive.
         h.drive_a.medium_root = false;
         h.fstab_mount_points = {testing::kFloppy};
       },
       "\n\n", kStopped,
       "no diskette in drive A: nothing is mounted on /media/floppy, where /etc/fstab mounts the drive's diskettes\n"
       "no diskette in drive A:",
       false},
      {"a plain folder for drive A:", [](DivideHost& h) { h.drive_a.medium_root = false; }, "\n\n", kDone,
       "BIG.DAT divided onto 2 diskettes", true},
      {"stopped at the first diskette", [](DivideHost&) {}, "", kStopped,
       "stopped: no section is on a diskette; FILSEC1.DAT and FILSEC2.DAT are not written", false},
      {"S at the first diskette", [](DivideHost&) {}, "S\n\n\n", kStopped,
       "stopped: no section is on a diskette; FILSEC1.DAT and FILSEC2.DAT are not written", false},
      {"stopped at the second diskette", [](DivideHost&) {}, "\n", kStopped,
       "stopped: FILSEC1.DAT is on its diskette; FILSEC2.DAT is not written", true},
  };
  // clang-format on
  for (const DivideCase& c : cases) {
    // Names the case in any failure from the loop body, including those raised inside
    // expect_no_false_section.
    SCOPED_TRACE(c.name);
    DivideHost host;
    c.setup(host);
    ScriptedOperator op(c.answers);
    EXPECT_EQ(divide_on_drive_type_1(host, op.op(), kArgument), c.status);
    // Output and errors are joined, because the table does not say on which of the two a message
    // belongs.
    EXPECT_NE((op.out() + op.err()).find(c.says), std::string::npos) << op.out() << op.err();
    // Comparing two booleans checks both directions: the line must be there when the section was
    // verified, and must be missing when it was not.
    EXPECT_EQ(op.out().find("FILSEC1.DAT written to A: and verified") != std::string::npos, c.section_1_verified)
        << op.out();
    // A divide that ends with any other status must not claim the last section as verified.
    EXPECT_EQ(op.out().find("FILSEC2.DAT written to A: and verified") != std::string::npos, c.status == kDone)
        << op.out();
    EXPECT_EQ((op.out() + op.err()).find(c.never_says), std::string::npos) << op.out();
    if (!c.remove_failures_expected()) {
      // The default file needs a padded copy, so this checks its removal after success, failure
      // and break-in alike.
      EXPECT_EQ(host.memory.files.count("SPLITPAD.DAT"), 0u) << "the padded copy stays behind";
      EXPECT_EQ(temporaries_on(host.on_a()), std::vector<std::string>{}) << "temporaries stay on the diskette";
    }
    if (!host.fstab_mount_points.empty()) {
      // Two Enters were given and refused, so even a temporary under the mount point would be an
      // error.
      EXPECT_TRUE(host.on_a().empty()) << "the host's disk under the mount point was written";
    }
    expect_no_false_section(host.on_a(), host.memory.files["BIG.DAT"]);
    // Diskettes already taken out are checked too. A later failure must not have left a false
    // section on one that was finished before it.
    for (const auto& diskette : host.shelf) expect_no_false_section(diskette, host.memory.files["BIG.DAT"]);
    // A prompt is shown only where an answer is read: never after a break-in.
    if (host.interrupted_now) {
      // The first and the last occurrence have the same position when the prompt appears once, and
      // both are npos when it does not appear.
      EXPECT_EQ(op.out().rfind("Insert diskette"), op.out().find("Insert diskette")) << op.out();
    }
  }
}

// What reaches the diskettes: each section with its checksum file and job
// record, the short tail padded with zero bytes to a whole record.
TEST(Divide, PutsEachSectionWithItsCompanionsAndPadsTheTailWithZeroBytes) {
  DivideHost host;
  ScriptedOperator op("\n\n");
  ASSERT_EQ(divide_on_drive_type_1(host, op.op(), kArgument), kDone) << op.err();
  const std::string big = host.memory.files["BIG.DAT"];
  // The diskette is changed at the prompt after its job record, so the second one is still in the
  // drive when the run ends, and only one is on the shelf.
  ASSERT_EQ(host.shelf.size(), 1u) << "one diskette taken out before the second";
  EXPECT_EQ(host.shelf[0]["A:\\FILSEC1.DAT"], big.substr(0, kSectionBytes));
  // The file is 1107944 bytes long, which leaves 1000 after the first section. 24 zero bytes bring
  // that to 1024, two records of 512.
  EXPECT_EQ(host.memory.files["A:\\FILSEC2.DAT"], big.substr(kSectionBytes) + std::string(24, '\0'));
  JobRecord job;
  ASSERT_TRUE(parse_job_record(host.memory.files["A:\\FILSEC2.JOB"], &job));
  EXPECT_EQ(job.file_name, "BIG.DAT");
  // The job record keeps the true size of 1107944, without the padding, while the size of section
  // 2 below is the padded 1024.
  EXPECT_EQ(job.size, kBigSize);
  EXPECT_EQ(job.this_section, 2);
  ASSERT_EQ(job.sections.size(), 2u);
  EXPECT_EQ(job.sections[1].size, 1024);
  // The first 64 characters are the checksum; two blanks and the bare file name follow, with no
  // drive letter.
  EXPECT_EQ(host.memory.files["A:\\FILSEC2.SUM"].substr(64), "  FILSEC2.DAT\n");
  EXPECT_NE(op.out().find("dividing a copy padded with 24 zero bytes (SPLITPAD.DAT)"), std::string::npos);
  // Exactly one program is started, and it is given the padded copy and not BIG.DAT itself.
  EXPECT_EQ(host.started, std::vector<std::string>{"section-split INFILE1=SPLITPAD.DAT DVPARM=NUL"});
}

// A section file already on the diskette is replaced only at Y: any other
// answer, a bare Enter among them, asks again, and N asks for another
// diskette.
TEST(Divide, OverwritesASectionOnTheDisketteOnlyAtY) {
  // The first line of each script is the Enter at the diskette prompt, and the next ones answer
  // the question. In "\nyes\nno\nN\n" neither yes nor no counts, so the question comes three
  // times. N then leads back to the prompt, where the script ends and the divide stops.
  struct {
    const char* answers;
    int status;
    int asked;
    bool overwritten;
  } cases[] = {
      {"\nY\n\n", kDone, 1, true},   {"\ny\n\n", kDone, 1, true},     {"\nN\n", kStopped, 1, false},
      {"\nn\n", kStopped, 1, false}, {"\n\nN\n", kStopped, 2, false}, {"\nyes\nno\nN\n", kStopped, 3, false},
      {"\n\n", kStopped, 2, false},  {"\n", kStopped, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    DivideHost host;
    // Not a job record's companion but a bare section file, so the divide cannot recognise it as
    // its own and has to ask.
    host.memory.files["A:\\FILSEC1.DAT"] = "OLD";
    ScriptedOperator op(c.answers);
    EXPECT_EQ(divide_on_drive_type_1(host, op.op(), kArgument), c.status);
    int asked = 0;
    // Counts the question by searching on from one character past the last hit. The full text with
    // the size is matched, so a question that names another file or size is not counted.
    for (size_t at = 0; (at = op.out().find("A:\\FILSEC1.DAT is already on this diskette (3 bytes). Overwrite it?",
                                            at)) != std::string::npos;
         ++at)
      ++asked;
    EXPECT_EQ(asked, c.asked) << op.out();
    // After a completed run the new section 1 is on the shelf, and the lookup finds an empty
    // string, which also differs from OLD. Without a Y the old bytes must still be in the drive.
    EXPECT_EQ(host.memory.files["A:\\FILSEC1.DAT"] != "OLD", c.overwritten);
  }
}

// The room a replaced section frees counts towards what the new one needs.
TEST(Divide, CountsTheRoomOfTheFilesItReplaces) {
  DivideHost host;
  for (const char* extension : {"DAT", "SUM", "JOB"})
    host.memory.files["A:\\" + section_file(1, extension)] =
        std::string(extension == std::string("DAT") ? kSectionBytes : 100, 'x');
  // Section 1 needs 1107968 bytes and only 4096 are free. The old section alone gives back
  // 1106944, which makes 1111040 and is enough; without counting it the diskette would be refused
  // as full.
  host.drive_a.free_bytes = 4096;
  ScriptedOperator op("\nY\n\n");
  EXPECT_EQ(divide_on_drive_type_1(host, op.op(), kArgument), kDone) << op.err();
}

// A file of more than six sections is refused before anything is read.
TEST(Divide, RefusesAFileLargerThanSixSections) {
  // The limit is 9999872 bytes, so one byte more is the smallest file that must be refused.
  DivideHost host(kLargestDivided + 1);
  ScriptedOperator op("");
  EXPECT_EQ(divide_on_drive_type_1(host, op.op(), kArgument), kRefused);
  EXPECT_NE(op.err().find("BIG.DAT is 9999873 bytes: 1 byte more than six sections hold"), std::string::npos)
      << op.err();
  // An empty list shows that section-split was not started.
  EXPECT_TRUE(host.started.empty());
}

// A diskette that already holds its section of this job, whole as the job
// record has it, is kept without a question; one that holds another
// section of the job is refused and the same prompt comes back; a damaged
// one is no section of the job and is overwritten only at Y.
TEST(Divide, KeepsADisketteThatHoldsItsSectionAndRefusesOneThatHoldsAnother) {
  DivideHost first;
  ScriptedOperator first_op("\n\n");
  ASSERT_EQ(divide_on_drive_type_1(first, first_op.op(), kArgument), kDone) << first_op.err();
  // Real diskettes from a completed run serve as the material for the cases. The first is on the
  // shelf and the second still in the drive. Both are copies, so damage in one case does not reach
  // the next.
  const std::map<std::string, std::string> diskette_1 = first.shelf.at(0), diskette_2 = first.on_a();
  struct {
    const char* name;
    std::map<std::string, std::string> in_drive;
    // Null leaves the diskette as it was written. Otherwise it changes the host's files after they
    // are loaded and before the run.
    std::function<void(std::map<std::string, std::string>&)> damage;
    const char* answers;
    int status;
    const char* says;
    int64_t medium = 1228800;  // total bytes of the medium in drive A:
  } cases[] = {
      {"diskette 1 again", diskette_1, nullptr, "\n\n", kDone,
       "diskette 1 already holds FILSEC1.DAT of this job, checked; kept\nInsert diskette 2 of 2"},
      {"diskette 2 first", diskette_2, nullptr, "\n", kStopped, "this is diskette 2 of this job; insert diskette 1\n"},
      {"diskette 2 first, on a diskette larger than the drive type's", diskette_2, nullptr, "\n", kStopped,
       "this is diskette 2 of this job; insert diskette 1\n", 2949120},
      {"diskette 2 first, on a stick", diskette_2, nullptr, "\n\n", kDone,
       "diskette 2 already holds FILSEC2.DAT of this job, checked; kept", 64 << 20},
      {"a damaged section", diskette_1, [](auto& files) { flip_first_byte(files["A:\\FILSEC1.DAT"]); }, "\nY\n\n",
       kDone, "A:\\FILSEC1.DAT is already on this diskette (1106944 bytes). Overwrite it?"},
      {"a damaged checksum file", diskette_1, [](auto& files) { files["A:\\FILSEC1.SUM"] += "x"; }, "\nN\n", kStopped,
       "A:\\FILSEC1.DAT is already on this diskette"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    DivideHost host;
    host.drive_a.total_bytes = host.drive_a.free_bytes = c.medium;
    // Limits the change of media to sizes that can be a diskette. 2949120 bytes is below the
    // 8388608 used here and is exchanged, while the stick of 67108864 bytes stays and receives
    // section 1 beside the section 2 already on it.
    host.changes_diskettes = c.medium <= (8 << 20);
    for (auto& [name, bytes] : c.in_drive) host.memory.files[name] = bytes;
    if (c.damage) c.damage(host.memory.files);
    // The operator then puts in an empty diskette; a stick stays.
    host.at_enter = [](DivideHost& h) {
      // A diskette that is kept gets no new job record, so hold_folder does not take it out, and
      // this hook has to. The character after the colon in ASCII is the semicolon, so the two
      // bounds enclose the names that start with "A:".
      if (h.diskettes_inserted == 2 && h.changes_diskettes)
        h.memory.files.erase(h.memory.files.lower_bound("A:"), h.memory.files.lower_bound("A;"));
    };
    ScriptedOperator op(c.answers);
    EXPECT_EQ(divide_on_drive_type_1(host, op.op(), kArgument), c.status) << op.out() << op.err();
    EXPECT_NE((op.out() + op.err()).find(c.says), std::string::npos) << op.out() << op.err();
  }
}

// A diskette overwritten loses its old job record before anything else:
// broken off at any step after that, it holds no section of any job.
TEST(Divide, AnOverwrittenDisketteLosesItsOldJobRecordFirst) {
  // Each final name fails in turn, which breaks the overwriting off at a different step. Whichever
  // it is, the other job's record must already be gone.
  for (const char* failing : {"A:\\FILSEC1.DAT", "A:\\FILSEC1.SUM", "A:\\FILSEC1.JOB"}) {
    SCOPED_TRACE(failing);
    // A file of 1000 bytes makes one section, so this job ends with its only diskette still in the
    // drive, where on_a() finds it.
    DivideHost other(1000);
    ScriptedOperator other_op("\n");
    ASSERT_EQ(divide_on_drive_type_1(other, other_op.op(), kArgument), kDone) << other_op.err();
    DivideHost host;
    for (auto& [name, bytes] : other.on_a()) host.memory.files[name] = bytes;
    host.rename_failures[failing] = FsStatus::critical_error(EIO);
    ScriptedOperator op("\nY\n");
    EXPECT_EQ(divide_on_drive_type_1(host, op.op(), kArgument), kStopped);
    // If the old record outlived the failure, it could stand beside a section of the new job and
    // pass for a valid diskette of the old one.
    EXPECT_EQ(host.memory.files.count("A:\\FILSEC1.JOB"), 0u) << op.out() << op.err();
  }
}

// Before diskette 1: a section larger than the medium holds is refused,
// naming the section, its size, what the medium holds and the largest file
// for the drive type; nothing is read or written.
TEST(Divide, RefusesASectionLargerThanTheMediumBeforeAnythingIsWritten) {
  // The path is padded with blanks and the file name follows. The cases add the name either after
  // a backslash or after more blanks, and divide_at_path takes drive type 2 for the first form and
  // type 3 for the second.
  const std::string sysdv2_at = std::string("INFILE1=") + "C:\\DATA" + std::string(18, ' ');
  struct {
    const char* name;
    // Sections 1 to 5 take 5 * 1106944 = 5534720 bytes, and section 6 takes the rest. For type 1
    // the largest section is 1213952 - 1536 = 1212416, so the largest file is 6747136 bytes. One
    // byte more is padded to a whole record, which makes section 6 1212928 bytes and too large.
    int64_t size;
    std::function<int(Host&, Operator&, std::string_view)> procedure;
    std::string argument;
    int64_t medium, free;  // the medium in drive A:: its total size and what it has free
    const char* says;      // "" for none: the file is divided
    // When false, the size of the disk under the folder does not count and the drive type sets the
    // limit. The same 64 MiB therefore takes the largest file when mounted, but only type 4's
    // largest when it is a plain folder.
    bool mounted = true;   // the medium is mounted on drive A:'s folder, not the disk under a plain folder
  } cases[] = {
      {"type 1 at its largest", 5 * kSectionBytes + 1212416, divide_on_drive_type_1, kArgument, 1228800, 1213952, ""},
      {"type 1, a record more", 5 * kSectionBytes + 1212416 + 1, divide_on_drive_type_1, kArgument, 1228800, 1213952,
       "FILSEC6.DAT would be 1212928 bytes, more than a diskette of drive type 1 (5.25-inch drive, 1.2 MB) holds "
       "(1213952 bytes for files, a section of at most 1212416 bytes beside its checksum file and job record); the "
       "largest file for drive type 1 (5.25-inch drive, 1.2 MB) is 6747136 bytes; nothing was divided"},
      {"type 2 at its largest", 5 * kSectionBytes + 1456128, divide_at_path, sysdv2_at + "\\BIG.DAT", 1474560, 1457664,
       ""},
      {"type 2 at the limit", kLargestDivided, divide_at_path, sysdv2_at + "\\BIG.DAT", 1474560, 1457664,
       "FILSEC6.DAT would be 4465152 bytes, more than a diskette of drive type 2 (3.5-inch drive, 1.44 MB) holds "
       "(1457664 bytes for files, a section of at most 1456128 bytes"},
      {"type 3 at the limit", kLargestDivided, divide_at_path, sysdv2_at + "     BIG.DAT", 1474560, 1457664,
       "the largest file for drive type 3 (3.5-inch drive, 1.44 MB) is 6990848 bytes"},
      {"type 4 at its largest", 5 * kSectionBytes + 2929664, divide_on_drive_type_4, kArgument, 2949120, 2931712, ""},
      {"type 4 at the limit", kLargestDivided, divide_on_drive_type_4, kArgument, 2949120, 2931712,
       "the largest file for drive type 4 (3.5-inch drive, 2.88 MB) is 8464384 bytes"},
      {"a larger medium at the limit", kLargestDivided, divide_on_drive_type_4, kArgument, 64 << 20, 64 << 20, ""},
      {"a larger medium that is too small", kLargestDivided, divide_on_drive_type_1, kArgument, 4 << 20, 4 << 20,
       "more than the medium in drive A: holds (4194304 bytes for files, a section of at most 4192768 bytes beside "
       "its checksum file and job record); the largest file for that medium is 9727488 bytes"},
      {"a plain folder on a larger disk at type 4's limit", 5 * kSectionBytes + 2929664, divide_on_drive_type_4,
       kArgument, 64 << 20, 64 << 20, "", false},
      {"a plain folder on a larger disk, a record more", 5 * kSectionBytes + 2929664 + 1, divide_on_drive_type_4,
       kArgument, 64 << 20, 64 << 20,
       "more than a diskette of drive type 4 (3.5-inch drive, 2.88 MB) holds (2931712 bytes for files", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    DivideHost host(c.size);
    // The cases that go through divide_at_path name the file in C:\DATA and the others in the
    // current directory, so both places get the same bytes.
    host.memory.files["C:\\DATA\\BIG.DAT"] = host.memory.files["BIG.DAT"];
    host.drive_a.total_bytes = c.medium;
    host.drive_a.free_bytes = c.free;
    host.drive_a.medium_root = c.mounted;
    // Small media are exchanged after each section. A large one stays in and must hold all the
    // sections together.
    host.changes_diskettes = c.medium < (8 << 20);
    // Six Enters are enough for the largest number of sections. In a case that is refused they
    // stay unread, and the count of diskettes below shows it.
    ScriptedOperator op("\n\n\n\n\n\n");
    const int status = c.procedure(host, op.op(), c.argument);
    if (*c.says == '\0') {
      EXPECT_EQ(status, kDone) << op.out() << op.err();
      continue;
    }
    EXPECT_EQ(status, kRefused);
    EXPECT_NE(op.err().find(c.says), std::string::npos) << op.err();
    // The refusal has to come before the split, so that no working sections are made for a file
    // that cannot be finished.
    EXPECT_TRUE(host.started.empty()) << "section-split ran";
    EXPECT_EQ(host.diskettes_inserted, 0) << "a diskette was asked for";
  }
}

// A rerun removes what a write broken off left of this job's sections
// before it writes; a temporary name of a section this job does not have is
// left alone.
TEST(Divide, RemovesTheTemporariesOfItsOwnSectionsBeforeItWrites) {
  DivideHost host;  // a stick, which takes both sections side by side
  // If the medium were changed after section 1, the leftovers would go to the shelf with it, and
  // the second section's cleanup could not be seen.
  host.changes_diskettes = false;
  host.drive_a.total_bytes = host.drive_a.free_bytes = 64 << 20;
  for (const char* name : {"A:\\FILSEC1.TMD", "A:\\FILSEC1.TMJ", "A:\\FILSEC2.TMS", "A:\\FILSEC3.TMD"})
    host.memory.files[name] = "left by a write broken off";
  ScriptedOperator op("\n\n");
  ASSERT_EQ(divide_on_drive_type_1(host, op.op(), kArgument), kDone) << op.err();
  // The default file has sections 1 and 2, so their leftovers go, those of section 2 included
  // although it is written later. FILSEC3 may belong to another job's write and stays.
  EXPECT_EQ(temporaries_on(host.on_a()), std::vector<std::string>{"A:\\FILSEC3.TMD"});
}

// A run that writes one section, for a diskette lost or damaged, reports
// that section alone when it stops: the others' diskettes were never in
// its drive.
TEST(Divide, ARunOfOneSectionReportsThatSectionAlone) {
  struct {
    const char* name;
    const char* answers;
    const char* interrupt_at;  // "" for none
    const char* says;
  } cases[] = {
      {"stopped at the prompt", "", "", "SYSDV3: stopped: FILSEC2.DAT is not written (the sections stay"},
      {"interrupted while writing", "\n", "A:\\FILSEC2.TMD",
       "SYSDV3: interrupted while writing FILSEC2.DAT to A: (nothing of FILSEC2.DAT is kept on the diskette): "
       "FILSEC2.DAT is not written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DivideHost host;
    host.interrupt_at_open = c.interrupt_at;
    FileToDivide file;
    file.dos_path = file.file_name = "BIG.DAT";
    file.drive_type = 1;
    // Asks for section 2 of the two that the file divides into. divide_file is called directly
    // because the request is given in fields here and not in an argument string.
    file.only_section = 2;
    ScriptedOperator op(c.answers);
    EXPECT_EQ(divide_file(host, op.op(), "SYSDV3", file), kStopped);
    EXPECT_NE(op.err().find(c.says), std::string::npos) << op.err();
    // Saying that section 1 is or is not on a diskette would be a claim about something this run
    // did not look at.
    EXPECT_EQ(op.err().find("FILSEC1.DAT"), std::string::npos) << op.err();
  }
}

// A job's operator gave a file of their own name, linked under a DOS name
// in the job's private folder, and never sees the padded copy there: the
// divide names both as the operator knows them, the true host path of a
// file that fails in brackets.
TEST(Divide, RunByAJobNamesItsFilesAsTheOperatorKnowsThem) {
  struct {
    const char* name;
    std::function<void(DivideHost&)> setup;
    const char* answers;
    const char* says;
    const char* never_says;
  } cases[] = {
      {"a file padded", [](DivideHost&) {}, "\n\n",
       "big.dat is not a whole number of 512-byte records: dividing a copy padded with", "SPLITPAD"},
      {"the padded copy cannot be removed",
       [](DivideHost& h) { h.remove_failures["SPLITPAD.DAT"] = FsStatus::failure(5, EACCES); }, "\n\n",
       "note: the padded copy could not be removed: Permission denied", "SPLITPAD"},
      {"no such file", [](DivideHost& h) { h.memory.files.erase("BIG.DAT"); }, "",
       "big.dat is not there (no such file)", "BIG.DAT"},
      {"the padded copy cannot be written",
       [](DivideHost& h) {
         h.faults.add({Call::kWrite, "SPLITPAD.DAT", 0, FsStatus::failure(31, ENOSPC)});
       },
       "", "cannot write the padded copy: No space left on device", "SPLITPAD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DivideHost host;
    c.setup(host);
    FileToDivide file;
    file.dos_path = "BIG.DAT";
    // The spelling differs from dos_path on purpose: the host finds the file under the upper-case
    // name, while messages must show the lower-case one. That lets the test tell which of the two
    // a message used.
    file.file_name = "big.dat";
    file.drive_type = 1;
    ScriptedOperator op(c.answers);
    Wording job = kJobWording;
    job.name_file("BIG.DAT", "big.dat");
    // Must come before the divide, since the wording decides how names appear in what is printed.
    // The exit status is ignored below because only the text matters here.
    op.op().output.speak_as(job);
    (void)divide_file(host, op.op(), "divide-job", file);
    EXPECT_NE((op.out() + op.err()).find(c.says), std::string::npos) << op.out() << op.err();
    // Covers both streams, so the internal name may not slip out in an ordinary line while the
    // error itself is worded properly.
    EXPECT_EQ((op.out() + op.err()).find(c.never_says), std::string::npos) << op.out() << op.err();
  }
}

// Before diskette 1 the divide says how many diskettes the file needs and
// the size of each section.
TEST(Divide, SaysTheDisketteCountAndSectionSizesFirst) {
  // The sizes give each form of the sentence. Section 6 takes all that is left, 9999872 - 5534720
  // = 4465152 bytes. A single byte after two full sections becomes a record of 512. An empty file
  // still needs one diskette.
  struct {
    int64_t size;
    const char* says;
  } cases[] = {
      {kLargestDivided, "\n6 diskettes: sections 1 to 5 of 1106944 bytes each, section 6 of 4465152 bytes\n"},
      {2 * kSectionBytes + 1, "\n3 diskettes: sections 1 and 2 of 1106944 bytes each, section 3 of 512 bytes\n"},
      {kBigSize, "\n2 diskettes: section 1 of 1106944 bytes, section 2 of 1024 bytes\n"},
      {0, "\n1 diskette: section 1 of 0 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    DivideHost host(c.size);
    // A medium of 64 MiB lets the largest file pass the size check, which would otherwise refuse
    // it before the count is printed.
    host.drive_a.total_bytes = host.drive_a.free_bytes = 64 << 20;
    // With no answers the run stops at the first prompt, right after the text under test.
    ScriptedOperator op("");
    EXPECT_EQ(divide_on_drive_type_1(host, op.op(), kArgument), kStopped);
    // Joining the two texts requires the prompt to follow the sizes directly, with nothing printed
    // between them.
    EXPECT_NE(op.out().find(std::string(c.says) + "Insert diskette 1 of"), std::string::npos) << op.out();
  }
}

// The file to divide is never one that a diskette gets in its place.
TEST(Divide, RefusesToDivideAFileOfTheDisketteItWrites) {
  // A section, a job record and a temporary are tried. FILSEC3 is refused although a file of this
  // size makes only two sections, so the names are checked against the whole set and not against
  // the sections of this job.
  for (const char* name : {"FILSEC1.DAT", "FILSEC3.JOB", "FILSEC2.TMD"}) {
    SCOPED_TRACE(name);
    DivideHost host;
    const std::string on_a = std::string("A:\\") + name;
    host.memory.files[on_a] = host.memory.files["BIG.DAT"];
    // The script would answer Y and several prompts if the divide went on, so it is the refusal
    // that protects the file and not a lack of answers.
    ScriptedOperator op("Y\n\n\n");
    std::string argument = std::string("INFILE1=A:") + std::string(22, ' ') + "\\" + name;
    EXPECT_EQ(divide_at_path(host, op.op(), argument), kRefused);
    EXPECT_NE(op.err().find(on_a + " is " + on_a + ", a file that the divide writes on its diskettes"),
              std::string::npos)
        << op.err();
    // The file must still have the bytes it was given, which shows that the refusal came before
    // any write to it.
    EXPECT_EQ(host.memory.files[on_a], host.memory.files["BIG.DAT"]);
  }
}

}  // namespace
}  // namespace procedures
