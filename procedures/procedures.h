// The built-in procedures that the command files call by name. Each takes
// the argument text of its line exactly as it stands and returns its exit
// status: 0 done, 1 refused (bad argument, a file that does not fit, a
// section out of order, a rebuilt file that differs), 4 stopped (the
// operator stopped, the input ended, a batch program failed).
#pragma once

#include <string>
#include <string_view>

#include "procedures/drive_host.h"
#include "procedures/operator.h"

namespace procedures {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kStopped = 4;

using Procedure = int (*)(DriveHost& host, Operator& op, std::string_view argument);

// Says on standard error why the procedure ends ("SYSCB2: ...", or the
// reason alone for a null `procedure`); returns `status`.
int end_saying(Operator& op, const char* procedure, const std::string& why, int status);

// Says on standard error that the argument is refused and why
// ("SYSDV3: the argument "..." is refused: ..."); returns kRefused.
int refuse_argument(Operator& op, const char* procedure, std::string_view argument, const std::string& why);

// The built-in procedure of that name (blind to case), or nullptr.
Procedure find_built_in(std::string_view name);

// The procedures themselves, under their command words: SYSDV2, SYSDV3
// and SYSDV5 divide (divide.cc) a file named with its path, or by name for
// drive type 1 or 4; DIR3 lists the size of a file (listing.cc); SYSCB2
// joins a section file onto the file being rebuilt (combine.cc).
int divide_at_path(DriveHost& host, Operator& op, std::string_view argument);
int divide_on_drive_type_1(DriveHost& host, Operator& op, std::string_view argument);
int divide_on_drive_type_4(DriveHost& host, Operator& op, std::string_view argument);
int list_file_size(DriveHost& host, Operator& op, std::string_view argument);
int join_section_file(DriveHost& host, Operator& op, std::string_view argument);
// The join as a rebuild runs it, join after join onto one file in one
// process: `checked` is what the joins before it read back of the file,
// and this join adds what it reads back (procedures/checked_to_file.h).
// Its reasons for ending begin with `speaker` ("SYSCB2: ..."), or stand
// alone for a null one: a job says them as its own.
class CheckedToFile;
int join_section_file(DriveHost& host, Operator& op, std::string_view argument, CheckedToFile* checked,
                      const char* speaker = "SYSCB2");
// The same join for files that a tool names itself (DOS names, as the
// argument's assignments give them once parsed), without an argument,
// speaking as the join of an argument does; `handed`, when given, is the
// section already copied and checked by the rebuild
// (procedures/checked_copy.h), which the join takes as its private copy.
struct FilesToJoin;
struct CheckedCopy;
int join_files(DriveHost& host, Operator& op, const FilesToJoin& files, CheckedToFile* checked,
               const char* speaker = "SYSCB2", const CheckedCopy* handed = nullptr);

// The divide of SYSDV2, SYSDV3 and SYSDV5 for a file that a tool names
// itself: its DOS path, the name its job record keeps (any name of the
// operator's file system), the drive type and the sections to write. Its
// messages begin with `procedure`.
struct FileToDivide;
int divide_file(DriveHost& host, Operator& op, const char* procedure, const FileToDivide& file);

}  // namespace procedures
