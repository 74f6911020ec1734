// A section that a job has already copied off its diskette into its own
// private folder and checked while it copied: handed to the join of that
// section, which then joins this copy as its private copy instead of
// reading the section a second time into one of its own.
//
// The copy is taken by more than its name: it must be the file named, in
// the current directory, unchanged since it was made (the same identity,
// size and times, FileFacts::unchanged_since), and the checksum is the one
// taken of its bytes as they were copied. The join still checks that
// checksum against the job record's and reads back the records it joined;
// a copy changed since, or one whose facts cannot be told, is read and
// checked again as any section is.
#pragma once

#include <string>

#include "procedures/drive_host.h"

namespace procedures {

struct CheckedCopy {
  std::string name;      // the copy's DOS name in the current directory: FILSEC3.DAT
  FileFacts facts;       // told once the copy was made and checked
  std::string checksum;  // the SHA-256 of its bytes, taken while they were copied
};

}  // namespace procedures
