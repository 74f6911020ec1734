// DOS paths: the path of a declared file from its assignment, the parts of
// a path, the device names, and the route of a path on the host.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/cycle/run.h"

namespace fw {

// The path text of a file: the value of the first assignment of its name
// (later ones are ignored), else the name itself.
std::string path_text(std::string_view file_name, const Assignments& assignments);

// drive ":" directory "\" name "." extension; every part may be absent.
struct DosPathParts {
  bool has_drive = false;
  std::string drive;      // before ":"
  std::string directory;  // between the drive and the last "\", that "\" included
  std::string name;       // the name part up to its first "."
  bool has_point = false;
  std::string extension;  // after that "."
};
DosPathParts split_dos_path(std::string_view text);

// The path a file is opened on: the text with ".DAT" added when its name
// part has no extension. A name part ending in a point keeps no extension.
std::string file_path(std::string_view text);

enum class DosDevice { kNone, kConsole, kNull, kPrinter };
// CON, NUL, PRN and LPT1..LPT3 by the name part, whatever the extension and
// directory.
DosDevice device_of(std::string_view dos_path);

// Host directory of each drive letter (upper case), from DOS_DRIVE_X.
using DriveMap = std::map<char, std::string>;

// Where a DOS path leads on the host: a base ("" the current directory, "/"
// the root, or a drive's directory) and the components to look up in turn.
struct HostRoute {
  std::string base;
  std::vector<std::string> components;
};
// Returns 0, or the DOS error 15 (invalid drive) when the drive is not one
// of `drives`. A final component ending in a point loses that point.
int route_dos_path(std::string_view dos_path, const DriveMap& drives, HostRoute* out);

}  // namespace fw
