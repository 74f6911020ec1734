// The built-in procedures that the command files call by name. Each takes
// the argument text of its line exactly as it stands and returns its exit
// status: 0 done, 1 refused (bad argument, a file that does not fit, a
// section out of order, a rebuilt file that differs), 4 stopped (the
// operator stopped, the input ended, a batch program failed).
#pragma once

#include <string>
#include <string_view>

#include "procedures/host.h"
#include "procedures/operator.h"

namespace procedures {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kStopped = 4;

using Procedure = int (*)(Host& host, Operator& op, std::string_view argument);

// Says on standard error why the procedure ends ("SYSCB2: ..."); returns
// `status`.
int end_saying(Operator& op, const char* procedure, const std::string& why, int status);

// Says on standard error that the argument is refused and why
// ("SYSDV3: the argument "..." is refused: ..."); returns kRefused.
int refuse_argument(Operator& op, const char* procedure, std::string_view argument, const std::string& why);

// The built-in procedure of that name (blind to case), or nullptr.
Procedure find_built_in(std::string_view name);

// The procedures themselves (divide.cc, listing.cc, combine.cc).
int sysdv2(Host& host, Operator& op, std::string_view argument);
int sysdv3(Host& host, Operator& op, std::string_view argument);
int sysdv5(Host& host, Operator& op, std::string_view argument);
int dir3(Host& host, Operator& op, std::string_view argument);
int syscb2(Host& host, Operator& op, std::string_view argument);
// SYSCB2 as a rebuild runs it, join after join onto one file in one
// process: `checked` is what the joins before it read back of the file,
// and this join adds what it reads back (procedures/checked_to_file.h).
class CheckedToFile;
int syscb2(Host& host, Operator& op, std::string_view argument, CheckedToFile* checked);
// The same with the section already copied and checked by the rebuild
// (procedures/checked_copy.h): the join takes that copy as its private copy.
struct CheckedCopy;
int syscb2(Host& host, Operator& op, std::string_view argument, CheckedToFile* checked, const CheckedCopy* copy);

// The divide of SYSDV2, SYSDV3 and SYSDV5 for a file that a tool names
// itself: its DOS path, the name its job record keeps (any name of the
// operator's file system), the drive type and the sections to write. Its
// messages begin with `procedure`.
struct FileToDivide;
int divide_file(Host& host, Operator& op, const char* procedure, const FileToDivide& file);

}  // namespace procedures
