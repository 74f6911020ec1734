// The job record: a small text file beside each section on its diskette
// (A:\FILSECn.JOB) that names the divided file and lists every section of
// the job, so that a join can tell which section it holds, whether the
// file being rebuilt holds exactly the sections before it, and whether the
// rebuilt file is the divided one.
//
//   DISKETTE SECTIONS JOB 1
//   FILE BIG.DAT
//   SIZE 3832832
//   CHECKSUM <sha256 of the whole file>
//   SECTIONS 4
//   THIS 2
//   SECTION 1 1106944 <sha256 of FILSEC1.DAT>
//   ...
//   SECTION 4 512512 <sha256 of FILSEC4.DAT>
//
// Lines end in LF. Section sizes are those of the section files, whose
// last one may be padded up to a whole record; SIZE is the true size of the
// file, to which the join of the last section cuts the rebuilt file back.
//
// A job with recovery diskettes has a record of the second form: a line
// after SECTIONS with their count and the code of their blocks
// (procedures/recovery_code.h), and on recovery diskette r "THIS Rr" and,
// after the sections, its block's size (the longest section's) and checksum:
//
//   DISKETTE SECTIONS JOB 2
//   ...
//   SECTIONS 4
//   RECOVERY 2 GF(2^8) 11D VANDERMONDE
//   THIS R1
//   SECTION 1 1106944 <sha256 of FILSEC1.DAT>
//   ...
//   BLOCK 1 1106944 <sha256 of FILREC1.DAT>
//
// A job without them keeps the first form, byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layouts/section_plan.h"

namespace procedures {

using section_plan::kLargestDivided;
using section_plan::kLargestSection;
using section_plan::kMostSections;
using section_plan::kRecordBytes;
using section_plan::kSectionBytes;
using section_plan::planned_sections;

struct SectionEntry {
  int64_t size = 0;
  std::string checksum;
  bool operator==(const SectionEntry&) const = default;
};

struct JobRecord {
  std::string file_name;  // as the operator named it: BIG.DAT
  int64_t size = 0;       // true size of the divided file
  std::string checksum;
  int this_section = 0;  // 1-based; 0 on a recovery diskette
  std::vector<SectionEntry> sections;
  int recovery_count = 0;       // the job's recovery diskettes; 0: none, a record of the first form
  int this_recovery = 0;        // on recovery diskette r: r, else 0
  SectionEntry recovery_block;  // on a recovery diskette: its block, FILRECr.DAT
  bool operator==(const JobRecord&) const = default;
};

std::string format_job_record(const JobRecord& job);
// False when the text is not a job record of either form, or its sizes do
// not add up: each section a whole number of records, none larger than
// kLargestSection, together the file's SIZE and less than a record of
// padding, SIZE at most kLargestDivided; a recovery block as long as the
// longest section, of a code other than the one this suite writes never.
bool parse_job_record(std::string_view text, JobRecord* job);

// The name of section n's file and its companions: FILSECn.DAT, .SUM, .JOB.
std::string section_file(int n, const char* extension = "DAT");
// The same of recovery diskette r: FILRECr.DAT, .SUM, .JOB.
std::string recovery_file(int r, const char* extension = "DAT");

// Why a file of `size` bytes, more than kLargestDivided, is not divided:
// "BIG.DAT is 9999873 bytes: 1 byte more than six sections hold (9999872
// bytes); nothing was divided".
std::string too_large_to_divide(const std::string& file_name, int64_t size);

}  // namespace procedures
