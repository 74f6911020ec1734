/*
 * Checks the operator's line for five diskettes held in memory. job_of makes a record, put stores
 * it with or without its section, and each case fills its own TestHost, so nothing carries over to
 * the next.
 */
#include "procedures/section_check.h"

#include <gtest/gtest.h>

#include "procedures/testing/batch_programs.h"
#include "procedures/testing/test_host.h"

namespace procedures {
namespace {

using testing::hex_of;
using testing::TestHost;

JobRecord job_of(const std::string& name, unsigned seed) {
  JobRecord job;
  job.file_name = name;
  job.size = 1100;
  job.checksum = hex_of(testing::bytes_of(1000, seed));
  // The sections add up to 1536 bytes, which is 1100 rounded up to a multiple of 512. The record
  // has to parse, or the first two cases would find no section.
  job.sections = {{1024, hex_of(testing::bytes_of(1024, seed))}, {512, std::string(64, 'a')}};
  return job;
}

// Puts section n of the job on the diskette: the section and its record.
void put(TestHost& host, JobRecord job, int n, bool with_section = true) {
  job.this_section = n;
  host.memory.files["A:\\" + section_file(n, "JOB")] = format_job_record(job);
  // These bytes do not match the record's checksum, and need not: what_diskette_holds asks only
  // that the section is there and not too large.
  if (with_section) host.memory.files["A:\\" + section_file(n)] = std::string(1024, 'x');
}

TEST(WhatDisketteHolds, TellsTheSectionTheJobOrNothing) {
  const JobRecord big = job_of("BIG.DAT", 1);
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture `big` and are handed it instead.
    void (*setup)(TestHost&, const JobRecord&);
    const char* says;
  } cases[] = {
      {"section 2 of this job", [](TestHost& h, const JobRecord& j) { put(h, j, 2); },
       "this diskette holds section 2 of 2 of BIG.DAT"},
      {"a section of another job", [](TestHost& h, const JobRecord&) { put(h, job_of("OTHER\x1b[2J.DAT", 2), 1); },
       "this diskette holds a section of another job (OTHER<1B>[2J.DAT)"},
      {"a job record without its section", [](TestHost& h, const JobRecord& j) { put(h, j, 1, false); },
       "this diskette holds no section"},
      {"a record that is not one",
       [](TestHost& h, const JobRecord&) { h.memory.files["A:\\FILSEC1.JOB"] = "DISKETTE SECTIONS JOB 1\n"; },
       "this diskette holds no section"},
      {"an empty diskette", [](TestHost&, const JobRecord&) {}, "this diskette holds no section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    c.setup(host, big);
    EXPECT_EQ(what_diskette_holds(host, &big), c.says);
  }
}

}  // namespace
}  // namespace procedures
