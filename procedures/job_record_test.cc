/*
 * Checks the job record by writing a good one, reading it back, and then changing one detail at a
 * time in its text to see it refused. Two builders supply the good records, one for a data
 * diskette and one for a recovery diskette, which is made from the first. The last test covers the
 * checksum and its line format on their own.
 */
#include "procedures/job_record.h"

#include <gtest/gtest.h>

#include "procedures/checksum.h"

namespace procedures {
namespace {

// The sections hold 1106944 + 1024 = 1107968 bytes, 468 more than the file's 1107500, so the
// padding is less than a record of 512. The refusal cases below are reckoned from these numbers.
JobRecord two_sections() {
  JobRecord job;
  job.file_name = "BIG.DAT";
  job.size = 1107500;
  job.checksum = std::string(64, 'a');
  job.this_section = 2;
  job.sections = {{kSectionBytes, std::string(64, 'b')}, {1024, std::string(64, 'c')}};
  return job;
}

TEST(JobRecord, ReadsBackWhatItWrites) {
  JobRecord job = two_sections();
  JobRecord back;
  ASSERT_TRUE(parse_job_record(format_job_record(job), &back));
  EXPECT_EQ(back, job);
}

TEST(JobRecord, RefusesAnythingElse) {
  const std::string good = format_job_record(two_sections());
  // Changes the first occurrence only, in a copy. If the wanted text is not in the record, replace
  // throws, so a case that no longer matches the format fails instead of passing for the wrong
  // reason.
  auto replaced_in = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  auto replaced = [&](const std::string& from, const std::string& to) { return replaced_in(good, from, to); };
  // A single section of zero bytes lets SIZE -1 pass the arithmetic: -1 is not above 0, and the
  // padding would be 1. Only the test for negative numbers refuses it.
  JobRecord empty_section = two_sections();
  empty_section.size = 0;
  empty_section.this_section = 1;
  empty_section.sections = {{0, std::string(64, 'b')}};
  // Each text should break one rule and keep the others where it can. With a second section of
  // -512 the sum is 1106432, and SIZE 1106400 leaves 32 bytes of padding, so the sign alone is
  // wrong.
  for (const std::string& text : {
           std::string(),
           good.substr(0, good.size() - 1),  // last line without its LF
           replaced("JOB 1", "JOB 2"),       // another format
           replaced("SIZE 1107500", "SIZE -1"),
           replaced("SIZE 1107500", "SIZE 1107500x"),
           replaced("SECTIONS 2", "SECTIONS 3"),  // a section missing
           replaced("THIS 2", "THIS 3"),          // beyond the sections
           replaced("SECTION 2 ", "SECTION 1 "),  // out of order
           replaced(std::string(64, 'c'), std::string(63, 'c')),
           replaced(std::string(64, 'a'), std::string(64, 'A')),
           // Sizes that do not add up, or would overflow a sum.
           replaced("SECTION 2 1024", "SECTION 2 9223372036854775807"),
           replaced("SECTION 2 1024", "SECTION 2 99999999999999999999"),
           replaced("SECTION 2 1024", "SECTION 2 1000"),  // not a whole number of records
           replaced("SECTION 2 1024", "SECTION 2 2048"),  // more than a record of padding
           replaced("SIZE 1107500", "SIZE 1107969"),      // more than the sections hold
           replaced("SIZE 1107500", "SIZE 1107456"),      // exactly one record of padding
           // Negative numbers, even where the sums would still add up.
           replaced_in(format_job_record(empty_section), "SIZE 0", "SIZE -1"),
           replaced_in(replaced("SECTION 2 1024", "SECTION 2 -512"), "SIZE 1107500", "SIZE 1106400"),
           replaced("SIZE 1107500", "SIZE 9223372036854775807"),
           replaced("SECTIONS 2", "SECTIONS 9223372036854775807"),
       }) {
    JobRecord job;
    EXPECT_FALSE(parse_job_record(text, &job)) << text;
  }
}

// A job without recovery diskettes keeps the record that every diskette
// written before them holds, byte for byte.
TEST(JobRecord, WithoutRecoveryDiskettesIsTheFirstForm) {
  // Compared with the literal text, because a change made alike in writing and reading would still
  // pass the round trip.
  EXPECT_EQ(format_job_record(two_sections()), "DISKETTE SECTIONS JOB 1\nFILE BIG.DAT\nSIZE 1107500\nCHECKSUM " +
                                                   std::string(64, 'a') + "\nSECTIONS 2\nTHIS 2\nSECTION 1 1106944 " +
                                                   std::string(64, 'b') + "\nSECTION 2 1024 " + std::string(64, 'c') +
                                                   "\n");
}

// The section number is set to 0 because the reader leaves it so on a recovery diskette, and the
// comparison after a round trip covers that field. The block has the size of the longer section,
// as the reader demands.
JobRecord on_recovery_diskette(int r) {
  JobRecord job = two_sections();
  job.recovery_count = 2;
  job.this_section = 0;
  job.this_recovery = r;
  job.recovery_block = {kSectionBytes, std::string(64, 'd')};
  return job;
}

TEST(JobRecord, OfARecoveryJobReadsBackOnEveryDiskette) {
  JobRecord data = two_sections();
  data.recovery_count = 3;
  // One data diskette and two recovery diskettes, with different recovery counts, so that both
  // kinds of THIS line are read in the second form.
  for (const JobRecord& job : {data, on_recovery_diskette(1), on_recovery_diskette(2)}) {
    const std::string text = format_job_record(job);
    SCOPED_TRACE(text);
    // rfind from position 0 can match only at the start of the text.
    EXPECT_EQ(text.rfind("DISKETTE SECTIONS JOB 2\n", 0), 0u);
    // Pins the RECOVERY line between SECTIONS and THIS. The searched text stops before the number,
    // since only recovery diskettes have an R there.
    EXPECT_NE(
        text.find("\nSECTIONS 2\nRECOVERY " + std::to_string(job.recovery_count) + " GF(2^8) 11D VANDERMONDE\nTHIS "),
        std::string::npos);
    JobRecord back;
    ASSERT_TRUE(parse_job_record(text, &back));
    EXPECT_EQ(back, job);
  }
  EXPECT_NE(format_job_record(on_recovery_diskette(2)).find("\nTHIS R2\n"), std::string::npos);
  const std::string block_line = "\nBLOCK 2 1106944 " + std::string(64, 'd') + "\n";
  const std::string text = format_job_record(on_recovery_diskette(2));
  EXPECT_EQ(text.substr(text.size() - block_line.size()), block_line) << "the block's line ends the record";
}

// Every diskette of the largest job keeps its record in the room the
// divide leaves for it beside its section or block.
TEST(JobRecord, FitsItsRoomWithTheLongestNameAndThreeRecoveryDiskettes) {
  // The name, the size and the recovery part are all at their longest, and being a recovery
  // diskette adds the BLOCK line.
  JobRecord job;
  job.file_name = std::string(255, 'n');
  job.size = kLargestDivided;
  job.checksum = std::string(64, 'a');
  for (int64_t size : planned_sections(kLargestDivided)) job.sections.push_back({size, std::string(64, 'b')});
  job.recovery_count = 3;
  job.this_recovery = 3;
  // The reader wants the block as long as the longest section, so the parse below also relies on
  // the plan making no section longer than its last.
  job.recovery_block = {job.sections.back().size, std::string(64, 'c')};
  // With six sections of seven-digit sizes the text comes to 1005 bytes, so a longer keyword or a
  // new line can soon use up the room.
  EXPECT_LE(format_job_record(job).size(), 1024u);
  JobRecord back;
  EXPECT_TRUE(parse_job_record(format_job_record(job), &back));
}

TEST(JobRecord, RefusesARecoveryPartThatDoesNotHold) {
  const std::string good = format_job_record(on_recovery_diskette(2));
  auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Includes its LF, so that removing it leaves no empty line behind.
  const std::string block_line = "BLOCK 2 1106944 " + std::string(64, 'd') + "\n";
  // The sizes tried for the block, 1024 and 1107456, are whole records, so only the comparison
  // with the longest section refuses them. THIS 2 names a section that exists and fails because
  // the BLOCK line is then one line too many.
  for (const std::string& text : {
           replaced("JOB 2", "JOB 1"),                 // the first form has no recovery line
           replaced("11D VANDERMONDE", "11D CAUCHY"),  // another code
           replaced("GF(2^8) 11D", "GF(2^8) 11B"),     // another field
           replaced("RECOVERY 2", "RECOVERY 0"),
           replaced("RECOVERY 2", "RECOVERY 4"),
           replaced("RECOVERY 2", "RECOVERY 1"),  // beyond the job's recovery diskettes
           replaced("THIS R2", "THIS R"),
           replaced("THIS R2", "THIS R-2"),
           replaced("THIS R2", "THIS 2"),                   // a data diskette with a block line
           replaced("BLOCK 2", "BLOCK 1"),                  // not this diskette's block
           replaced("BLOCK 2 1106944", "BLOCK 2 1024"),     // shorter than the longest section
           replaced("BLOCK 2 1106944", "BLOCK 2 1107456"),  // longer
           replaced(block_line, ""),                        // no block line
           replaced(block_line, block_line + block_line),   // two
           replaced(std::string(64, 'd'), std::string(63, 'd')),
           replaced("RECOVERY 2 GF(2^8) 11D VANDERMONDE\n", ""),
       }) {
    JobRecord job;
    EXPECT_FALSE(parse_job_record(text, &job)) << text;
  }
}

TEST(Checksum, IsSha256InTheFormOfSha256sum) {
  Sha256 empty;
  EXPECT_EQ(empty.hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // Added in two pieces to show that the sum does not depend on how the data is cut up.
  Sha256 abc;
  abc.add("ab");
  abc.add("c");
  const std::string hex = abc.hex();
  EXPECT_EQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(checksum_line(hex, "FILSEC1.DAT"), hex + "  FILSEC1.DAT\n");

  std::string back, name;
  ASSERT_TRUE(parse_checksum_line(checksum_line(hex, "FILSEC1.DAT"), &back, &name));
  EXPECT_EQ(back, hex);
  EXPECT_EQ(name, "FILSEC1.DAT");
  // Capital digits, the asterisk that sha256sum writes for binary mode, and a CR before the LF are
  // all accepted; the digits come back in small letters.
  EXPECT_TRUE(
      parse_checksum_line("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD *X\r\n", &back, &name));
  EXPECT_EQ(back, hex);
  EXPECT_EQ(name, "X");
  // Refused in turn: one blank where two characters must part sum and name, a sum of 63 digits,
  // and a second CR.
  EXPECT_FALSE(parse_checksum_line(hex + " FILSEC1.DAT\n", &back, &name));
  EXPECT_FALSE(parse_checksum_line(hex.substr(1) + "  FILSEC1.DAT\n", &back, &name));
  EXPECT_FALSE(parse_checksum_line(hex + "  FILSEC1.DAT\r\r\n", &back, &name));
}

}  // namespace
}  // namespace procedures
