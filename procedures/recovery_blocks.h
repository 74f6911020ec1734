// The recovery blocks of a divide, made beside the section files in the
// current directory before any diskette is written: FILREC1.DAT to
// FILRECm.DAT, each as long as the longest section; and the rebuild of
// lost sections from the others and recovery blocks. Both are coded a
// stripe at a time (procedures/recovery_code.h), so that what is held in
// memory is the same for any size of section.
#pragma once

#include <string>
#include <vector>

#include "procedures/drive_host.h"
#include "procedures/files.h"
#include "procedures/job_record.h"
#include "procedures/status.h"
#include "procedures/wording.h"

namespace procedures {

// Makes the `count` recovery blocks of the section files FILSEC1.DAT...
// that `sections` records, reading each section once and checking it
// against its recorded size and checksum, so that a section changed since
// it was recorded never goes into a block; *blocks gets each block's size
// and checksum. Fails with what failed; a block made by then is left for
// the caller to remove or overwrite.
Status make_recovery_blocks(DriveHost& host, const std::vector<SectionEntry>& sections, int count,
                            std::vector<SectionEntry>* blocks, const Progress& progress = {});

// A block at hand for a rebuild: block 0 to k-1 the job's sections, k to
// k+M-1 its recovery blocks, in the file at `dos_path` from byte `offset`
// (a private copy, or a section already joined onto the file being
// rebuilt), which must be of `expected` size and checksum.
struct BlockAtHand {
  int block = 0;
  std::string dos_path;
  SectionEntry expected;
  int64_t offset = 0;
  bool in_larger_file = false;  // more follows the block in its file
};

// Rebuilds the job's sections `lost` (1-based) into the files `outputs`
// (created, one for each), from the blocks at hand: at least as many
// recovery blocks as sections lost, and the sections not lost. Every block
// read is checked against what it is expected to be, and every rebuilt
// section, cut back to its recorded size, against its recorded checksum:
// fails, saying which, when one differs, so that no rebuilt section that
// is not the divided one is ever taken for it. An output already written
// is left for the caller to remove.
Status rebuild_sections(DriveHost& host, const JobRecord& job, const std::vector<BlockAtHand>& at_hand,
                        const std::vector<int>& lost, const std::vector<std::string>& outputs,
                        const Progress& progress = {}, const Wording& wording = {});

}  // namespace procedures
