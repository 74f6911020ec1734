// The recovery blocks made from section files and the sections rebuilt
// from them, through the test host's files: every count of recovery
// blocks against no loss, one, as many as there are blocks and one more,
// for one, three and six sections whose last is shorter or longer than the
// others and whose blocks run over several stripes.
#include "procedures/recovery_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "procedures/recovery_code.h"
#include "procedures/testing/batch_programs.h"
#include "procedures/testing/test_host.h"

namespace procedures {
namespace {

using testing::bytes_of;
using testing::hex_of;
using testing::TestHost;

// A job of sections of these sizes in FILSEC1.DAT... of the test host.
JobRecord job_of(TestHost& host, const std::vector<int64_t>& sizes, int recovery) {
  JobRecord job;
  job.file_name = "BIG.DAT";
  job.recovery_count = recovery;
  unsigned seed = 1;
  for (int64_t size : sizes) {
    const std::string bytes = bytes_of(size, seed++);
    host.memory.files[section_file(static_cast<int>(job.sections.size()) + 1)] = bytes;
    job.sections.push_back({size, hex_of(bytes)});
    job.size += size;
  }
  return job;
}

// The sections and recovery blocks at hand: all but the sections lost and
// the recovery blocks beyond `recovery_at_hand`.
std::vector<BlockAtHand> at_hand(const JobRecord& job, const std::vector<SectionEntry>& blocks,
                                 const std::vector<int>& lost, int recovery_at_hand) {
  std::vector<BlockAtHand> hand;
  const int k = static_cast<int>(job.sections.size());
  for (int n = 1; n <= k; ++n)
    if (std::find(lost.begin(), lost.end(), n) == lost.end())
      hand.push_back({n - 1, section_file(n), job.sections[static_cast<size_t>(n - 1)]});
  for (int r = 1; r <= recovery_at_hand; ++r)
    hand.push_back({k + r - 1, recovery_file(r), blocks[static_cast<size_t>(r - 1)]});
  return hand;
}

TEST(RecoveryBlocks, RebuildAsManyLostSectionsAsThereAreRecoveryBlocks) {
  const int64_t stripe = static_cast<int64_t>(kStripeBytes);
  const std::vector<std::vector<int64_t>> jobs = {
      {2 * stripe + 512},                             // one section, over three stripes
      {stripe + 1024, stripe + 1024, 512},            // the last shorter
      {1024, 1024, 1024, 1024, 1024, stripe + 2048},  // the last longer
  };
  for (const std::vector<int64_t>& sizes : jobs)
    for (int m = 1; m <= kMostRecoveryBlocks; ++m)
      for (int losses : {0, 1, m, m + 1}) {
        const int k = static_cast<int>(sizes.size());
        SCOPED_TRACE(::testing::Message() << k << " sections, " << m << " recovery blocks, " << losses << " lost");
        TestHost host;
        JobRecord job = job_of(host, sizes, m);
        std::vector<SectionEntry> blocks;
        ASSERT_TRUE(make_recovery_blocks(host, job.sections, m, &blocks).ok());
        ASSERT_EQ(static_cast<int>(blocks.size()), m);
        const int64_t longest = *std::max_element(sizes.begin(), sizes.end());
        for (int r = 1; r <= m; ++r) {
          EXPECT_EQ(blocks[static_cast<size_t>(r - 1)].size, longest);
          EXPECT_EQ(blocks[static_cast<size_t>(r - 1)].checksum, hex_of(host.memory.files[recovery_file(r)]));
        }
        // The first sections lost, as many as there are, then recovery
        // blocks lost for the rest: M + 1 lost in all is one too many.
        std::vector<int> lost;
        for (int n = 1; n <= std::min(losses, k); ++n) lost.push_back(n);
        const int recovery_lost = losses - static_cast<int>(lost.size());
        std::vector<std::string> outputs;
        for (int n : lost) outputs.push_back("REBUILT" + std::to_string(n) + ".DAT");
        const Status rebuilt =
            rebuild_sections(host, job, at_hand(job, blocks, lost, m - recovery_lost), lost, outputs);
        if (losses > m) {
          EXPECT_FALSE(rebuilt.ok());
          EXPECT_NE(rebuilt.why().find("BIG.DAT cannot be rebuilt: "), std::string::npos) << rebuilt.why();
          continue;
        }
        ASSERT_TRUE(rebuilt.ok()) << rebuilt.why();
        for (size_t i = 0; i < lost.size(); ++i)
          EXPECT_TRUE(host.memory.files[outputs[i]] == host.memory.files[section_file(lost[i])])
              << "section " << lost[i];
      }
}

// A block at hand that is not what it should be is named, and no rebuilt
// section that differs from the divided one is ever taken for it: a forged
// recovery block whose own checksum matches what the caller expects still
// gives a section that fails its job record's checksum.
TEST(RecoveryBlocks, RefuseABlockAtHandThatIsNotTheJobs) {
  const struct {
    const char* name;
    const char* file;  // changed in the test host
    const char* says;
  } cases[] = {
      {"a section at hand changed", "FILSEC2.DAT", "FILSEC2.DAT (FILSEC2.DAT) is not what its job record says"},
      {"a recovery block at hand changed", "FILREC1.DAT", "FILREC1.DAT (FILREC1.DAT) is not what its job record says"},
      {"a forged recovery block", "forged", "the rebuilt FILSEC1.DAT does not match the checksum of its job record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    JobRecord job = job_of(host, {2048, 2048, 1024}, 2);
    std::vector<SectionEntry> blocks;
    ASSERT_TRUE(make_recovery_blocks(host, job.sections, 2, &blocks).ok());
    const std::string file = std::string(c.file) == "forged" ? "FILREC1.DAT" : c.file;
    host.memory.files[file][100] ^= 1;
    if (std::string(c.file) == "forged") blocks[0].checksum = hex_of(host.memory.files[file]);
    const Status rebuilt = rebuild_sections(host, job, at_hand(job, blocks, {1}, 2), {1}, {"REBUILT.DAT"});
    EXPECT_FALSE(rebuilt.ok());
    EXPECT_NE(rebuilt.why().find(c.says), std::string::npos) << rebuilt.why();
  }
}

TEST(RecoveryBlocks, RefuseASectionChangedSinceItWasRecorded) {
  TestHost host;
  JobRecord job = job_of(host, {2048, 1024}, 1);
  host.memory.files["FILSEC2.DAT"] += std::string(512, '\0');
  std::vector<SectionEntry> blocks;
  const Status made = make_recovery_blocks(host, job.sections, 1, &blocks);
  EXPECT_FALSE(made.ok());
  EXPECT_EQ(made.why(), "FILSEC2.DAT changed since it was divided; no recovery block was made");
}

}  // namespace
}  // namespace procedures
