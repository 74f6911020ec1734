// Where the files shipped with the programs are found at run time: from the
// program's own location, so that an installed or unpacked tree (and the
// build tree, laid out the same way) works wherever it lies.
#pragma once

#include <string>

namespace fw {

// The folder of the running executable (from /proc/self/exe, whatever PATH
// or argv[0] said): the suite's programs lie side by side there, in
// build/bin as in an installed bin/. Empty when it cannot be found.
std::string program_directory();

// The folder of the shipped format files (bin/../share/<suite>, normalised);
// empty when the program's own location cannot be found.
std::string shipped_data_directory();

}  // namespace fw
