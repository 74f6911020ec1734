// The arguments of the procedures, as the front ends place them in the
// command files: fixed-width fields whose blanks are padding. Each parse
// gives the DOS paths to hand to the batch programs, or the reason why the
// argument is refused.
#pragma once

#include <string>
#include <string_view>

#include "procedures/status.h"

namespace procedures {

// The file that a divide procedure works on.
struct FileToDivide {
  std::string dos_path;       // for INFILE1 of section-split: "BIG.DAT", "BIG.", "C:\DATA\BIG.DAT"
  std::string file_name;      // the name alone as the operator knows it: "BIG.DAT", "BIG"
  int drive_type = 0;         // 1 to 4, as the procedure and its argument tell it
  int only_section = 0;       // 0: every section; n: section n alone, for a diskette lost or damaged
  int recovery = 0;           // the recovery diskettes of the job, 0 to 3 (divide-job --recovery=M)
  int only_recovery = 0;      // r: recovery diskette r alone (then only_section is 0)
  bool private_work = false;  // the current directory is a tool's private folder, which goes with it
};

// The from-file and the to-file of SYSCB2, as DOS paths without a drive:
// "FILSEC1.DAT", "BIG." (no extension).
struct FilesToJoin {
  std::string from;
  std::string to;
};

// Each succeeds when the argument is one of the forms below, else fails
// with the reason it is refused.

// SYSDV3 and SYSDV5: "INFILE1=" + the 12-position file name field + ".".
// A final "." after a name with an extension is dropped; after a name
// without one it means "no extension".
Status parse_name_argument(std::string_view argument, int drive_type, FileToDivide* out);

// SYSDV2: "INFILE1=" + the 25-position path field, then "\" and the name
// (drive type 2), the name directly after a path field ending in "\"
// (type 2), or five blanks and the name (type 3). The blank run between
// path and name stands for a single "\".
Status parse_path_argument(std::string_view argument, FileToDivide* out);

// SYSCB2: "INFILE1=" name blanks "." extension ",INFILE2=" name blanks "."
// extension; blanks inside a name are taken out. An empty extension means
// "no extension".
Status parse_combine_argument(std::string_view argument, FilesToJoin* out);

// DIR3: the listing argument, whose first 12 positions are the file name
// field (the rest is what the front end left there of the path).
Status parse_listing_argument(std::string_view argument, std::string* file_name);

// The text with its blanks, the padding of the fields, taken out.
std::string without_blanks(std::string_view text);

// The DOS path in capitals, as the batch programs take every value of their
// command line: the file they open, and so the one a procedure must check,
// copy from or cut back (where big.DAT and BIG.DAT both exist, BIG.DAT).
std::string in_capitals(std::string dos_path);

// The name as the operator knows it: without the final point that marks a
// DOS name without an extension ("BIG." is BIG).
std::string shown_name(std::string name);

// True when both are the same name without regard to case, as DOS compares
// names.
bool same_name(std::string_view a, std::string_view b);

// A folder and a file name joined by one "\" (none after "C:"); a name
// without an extension keeps a final point, so that no ".DAT" is added.
std::string join_folder_and_name(std::string folder, const std::string& name);

// A DOS file name of up to 8 characters, a point and up to 3 more, of the
// characters DOS allows in names, or fails with the reason it is not.
Status check_file_name(std::string_view name);

}  // namespace procedures
