// The steps of divide-job FILE and combine-job --rebuild before any program
// runs, through the test host: each call on the operator's files, the
// private folder and the request that the host refuses is said in the
// job's words with the host's, and leaves nothing the job made behind.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/files/file_system-posix.h"
#include "jobs/combine_command.h"
#include "jobs/divide_command.h"
#include "jobs/job_session.h"
#include "procedures/checksum.h"
#include "procedures/job_record.h"
#include "procedures/procedures.h"
#include "procedures/testing/test_host.h"

namespace jobs {
namespace {

using procedures::testing::TestHost;

constexpr char kFolder[] = "/tmp/.diskette-job-1";  // the test host's first private folder

struct Ran {
  int status = 0;
  std::string said, complained;
};

// The operator's folder /op with BIG.DAT of one record, and diskette 1 of
// its job in drive A:.
std::unique_ptr<TestHost> operator_host() {
  auto host = std::make_unique<TestHost>();
  const std::string big(512, 'b');
  procedures::Sha256 sum;
  sum.add(big);
  procedures::JobRecord job;
  job.file_name = "BIG.DAT";
  job.size = 512;
  job.checksum = sum.hex();
  job.this_section = 1;
  job.sections = {{512, job.checksum}};
  host->host_folders.insert("/op");
  host->memory.files["/op/BIG.DAT"] = big;
  host->memory.files["A:\\FILSEC1.DAT"] = big;
  host->memory.files["A:\\FILSEC1.JOB"] = procedures::format_job_record(job);
  return host;
}

// divide-job /op/BIG.DAT, or combine-job --rebuild --to=`to`, run through
// the session to its end.
int run_job(JobSession& session, bool divide, const std::string& to) {
  if (divide) {
    HostFile file;
    file.path = "/op/BIG.DAT";
    file.name = "BIG.DAT";
    return session.end(divide_host_file(session, file));
  }
  CombineOptions options;
  options.mode = CombineOptions::Mode::kRebuild;
  options.to = to;
  return run_combine_command(session, options);
}

TEST(JobSteps, SayWhatTheHostRefusedAndLeaveNothingOfTheirOwn) {
  const fw::FsStatus eio = fw::status_from_errno(EIO), full = fw::status_from_errno(ENOSPC),
                     denied = fw::status_from_errno(EACCES);
  struct Case {
    const char* name;
    bool divide;                       // else combine-job --rebuild --to=/op/OUT.DAT
    std::vector<std::string> refused;  // "call path", or the DOS name whose open fails
    fw::FsStatus status;
    std::string says;
    int exit_status;
  } cases[] = {
      {"the file cannot be examined",
       true,
       {"path_facts /op/BIG.DAT"},
       eio,
       "divide-job: /op/BIG.DAT cannot be divided: Input/output error",
       procedures::kRefused},
      {"the file cannot be read",
       true,
       {"readable /op/BIG.DAT"},
       denied,
       "divide-job: /op/BIG.DAT cannot be read: Permission denied",
       procedures::kRefused},
      {"no private folder can be made",
       true,
       {"make_private_folder /tmp", "folder_medium /op"},
       full,
       "divide-job: no folder has room for the job's work files (1050624 bytes): /tmp: No space left on device; "
       "/op: No space left on device; set TMPDIR to a folder with room; nothing was divided",
       procedures::kRefused},
      {"the job cannot go into its folder",
       true,
       {std::string("go_into ") + kFolder},
       denied,
       std::string("divide-job: cannot go into ") + kFolder + ": Permission denied",
       procedures::kStopped},
      {"the stand-in of the file cannot be made",
       true,
       {std::string("make_link ") + kFolder + "/DIVIDED.DAT"},
       full,
       std::string("divide-job: cannot link /op/BIG.DAT into ") + kFolder + ": No space left on device",
       procedures::kStopped},
      {"the to-file cannot be examined",
       false,
       {"path_name_facts /op/OUT.DAT"},
       eio,
       "combine-job: cannot examine /op/OUT.DAT: Input/output error; nothing was joined",
       procedures::kRefused},
      {"the to-file cannot be created",
       false,
       {"create_new /op/OUT.DAT"},
       denied,
       "combine-job: cannot create /op/OUT.DAT: Permission denied",
       procedures::kRefused},
      {"the stand-in of the to-file cannot be made",
       false,
       {"make_link REBUILD.DAT"},
       full,
       "combine-job: cannot link /op/OUT.DAT into the work folder: No space left on device",
       procedures::kStopped},
      {"the request cannot be written",
       false,
       {"DVPARM.DAT"},
       full,
       "combine-job: cannot write the join request: No space left on device",
       procedures::kStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TestHost> owned = operator_host();
    TestHost& host = *owned;
    for (const std::string& refused : c.refused) {
      if (refused.find(' ') == std::string::npos)
        host.faults.add({fw::testing::Call::kOpen, refused, 0, c.status});
      else
        host.refusals[refused] = c.status;
    }
    Ran ran;
    {
      JobSession session(c.divide ? "divide-job" : "combine-job", false, std::move(owned), "\n", &ran.said,
                         &ran.complained);
      ran.status = run_job(session, c.divide, "/op/OUT.DAT");
      EXPECT_EQ(ran.status, c.exit_status);
      EXPECT_NE(ran.complained.find(c.says), std::string::npos) << ran.complained;
      // The private folder went with the job's steps; nothing was made among the operator's files.
      EXPECT_EQ(host.host_folders, (std::set<std::string>{"/tmp", "/op"}));
      EXPECT_TRUE(host.links.empty());
      EXPECT_FALSE(host.memory.files.count("/op/OUT.DAT"));
      EXPECT_EQ(host.memory.files.at("/op/BIG.DAT"), std::string(512, 'b'));
    }
  }
}

// The private folder that cannot be removed at the end is said, with its
// path, and stays as it is; a job that had done what it was asked does not
// end as done.
TEST(JobSteps, SayWhenTheirPrivateFolderCannotBeRemoved) {
  struct Case {
    const char* name;
    bool divide;  // else combine-job --rebuild --to=/op/BIG.DAT, which holds the rebuilt file
    std::string also_refused;
    int exit_status;
  } cases[] = {
      {"a rebuild that found the file rebuilt", false, "", procedures::kRefused},
      {"a divide stopped before it began", true, std::string("make_link ") + kFolder + "/DIVIDED.DAT",
       procedures::kStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TestHost> owned = operator_host();
    TestHost& host = *owned;
    host.refusals[std::string("remove_private_folder ") + kFolder] = fw::status_from_errno(EIO);
    if (!c.also_refused.empty()) host.refusals[c.also_refused] = fw::status_from_errno(ENOSPC);
    Ran ran;
    JobSession session(c.divide ? "divide-job" : "combine-job", false, std::move(owned), "\n", &ran.said,
                       &ran.complained);
    ran.status = run_job(session, c.divide, "/op/BIG.DAT");
    EXPECT_EQ(ran.status, c.exit_status);
    const std::string job = c.divide ? "divide-job" : "combine-job";
    EXPECT_NE(ran.complained.find(job + ": the work folder " + kFolder +
                                  " could not be removed: Input/output error; it may still hold copies of the "
                                  "job's files: remove it yourself"),
              std::string::npos)
        << ran.complained;
    EXPECT_TRUE(host.host_folders.count(kFolder));
    EXPECT_EQ(host.memory.files.at("/op/BIG.DAT"), std::string(512, 'b'));
  }
}

// divide-job refuses a file whose sections its drive type's diskettes
// cannot take before it makes anything: a larger medium counts only when it
// is mounted in drive A:, never the disk under an empty drive's folder.
TEST(JobSteps, RefuseAFileTooLargeForTheDriveTypeBeforeAnyWorkFolder) {
  constexpr int64_t kOverTypeTwo = 6990849;  // a byte more than six 1.44 MB diskettes take
  struct {
    const char* name;
    bool mounted;  // a medium of 64 MiB mounted in drive A:, else the host's disk under its folder
    bool refused;
  } cases[] = {
      {"the drive empty", false, true},
      {"a stick in the drive", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TestHost> owned = operator_host();
    TestHost& host = *owned;
    host.memory.files["/op/BIG.DAT"] = std::string(kOverTypeTwo, 'b');
    host.drive_a.total_bytes = host.drive_a.free_bytes = 64 << 20;
    host.drive_a.medium_root = c.mounted;
    Ran ran;
    JobSession session("divide-job", false, std::move(owned), "", &ran.said, &ran.complained);
    HostFile file;
    file.path = "/op/BIG.DAT";
    file.name = "BIG.DAT";
    ran.status = divide_host_file(session, file);
    const std::string refusal = "divide-job: FILSEC6.DAT would be 1456640 bytes, more than a diskette of drive type 2";
    EXPECT_EQ(ran.complained.find(refusal) != std::string::npos, c.refused) << ran.complained;
    if (c.refused) {
      EXPECT_EQ(ran.status, procedures::kRefused);
      EXPECT_TRUE(host.started.empty()) << "section-split ran";
      EXPECT_EQ(host.entered_folder, "") << "a work folder was made and entered";
    }
  }
}

}  // namespace
}  // namespace jobs
