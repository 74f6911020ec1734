// The recovery blocks of a divide, made beside the section files in the
// current directory before any diskette is written: FILREC1.DAT to
// FILRECm.DAT, each as long as the longest section, coded a stripe at a
// time (procedures/recovery_code.h) so that what is held in memory is the
// same for any size of section.
#pragma once

#include <vector>

#include "procedures/files.h"
#include "procedures/host.h"
#include "procedures/job_record.h"
#include "procedures/status.h"

namespace procedures {

// Makes the `count` recovery blocks of the section files FILSEC1.DAT...
// that `sections` records, reading each section once and checking it
// against its recorded size and checksum, so that a section changed since
// it was recorded never goes into a block; *blocks gets each block's size
// and checksum. Fails with what failed; a block made by then is left for
// the caller to remove or overwrite.
Status make_recovery_blocks(Host& host, const std::vector<SectionEntry>& sections, int count,
                            std::vector<SectionEntry>* blocks, const Progress& progress = {});

}  // namespace procedures
