// The command lines that the front ends write into their command files
// (DIV2 and DIV3 of divide-prompt, CMB2 of combine-prompt) and that the
// built-in procedures take apart again. Each line is an 80-character text
// record, stored up to its last non-blank character and a CR: the name of
// a procedure, one blank, and its argument, whose fields stand at fixed
// positions and keep their blanks. The front ends build every line with
// the functions below; the procedures take the words and the field lengths
// they parse by from the same spans.
#pragma once

#include <string_view>

#include "framework/fields/field.h"
#include "layouts/span.h"

namespace command_lines {

using layouts::Span;

constexpr int kLineLength = 80;

// The two DOS commands of the files, each a line of its own.
constexpr std::string_view kEndLine = "CLS";         // option 99: nothing more to do
constexpr std::string_view kQuietLine = "ECHO OFF";  // before a procedure's line

// The assignment that opens every argument but DIR3's, and the one of
// SYSCB2's second file.
constexpr std::string_view kInfile1 = "INFILE1=";
constexpr std::string_view kInfile2 = ",INFILE2=";
constexpr std::string_view kPoint = ".";
constexpr std::string_view kBackslash = "\\";

// The position where a line's argument begins: after the procedure's name
// and the one blank that ends it.
constexpr int argument_position(std::string_view call) { return static_cast<int>(call.find(' ')) + 2; }

// The call of a procedure: its name, a blank and "INFILE1=".
constexpr Span kCall{1, 15};
constexpr bool is_call(std::string_view call) {
  return call.size() == static_cast<size_t>(kCall.length) && call.substr(argument_position(call) - 1) == kInfile1;
}

// Drive types 1 and 4: the file name field, then a point.
namespace name_line {
constexpr std::string_view kSysdv3 = "SYSDV3 INFILE1=";  // drive type 1
constexpr std::string_view kSysdv5 = "SYSDV5 INFILE1=";  // drive type 4
constexpr Span kFileName{16, 12};
constexpr Span kFinalPoint{28, 1};
static_assert(is_call(kSysdv3) && is_call(kSysdv5));
static_assert(kFileName.position == kCall.next() && kFinalPoint.position == kFileName.next());
}  // namespace name_line

// Drive types 2 and 3: the path field, then the file name field in one of
// three places: after a "\" (type 2, the path's last position not "\"),
// right after the path (type 2, its last position "\"), or after a gap of
// blanks (type 3).
namespace path_line {
constexpr std::string_view kSysdv2 = "SYSDV2 INFILE1=";
constexpr Span kPath{16, 25};
constexpr Span kSeparator{41, 1};
constexpr Span kNameAfterBackslash{42, 12};
constexpr Span kNameAfterPath{41, 12};
constexpr Span kGap{41, 5};
constexpr Span kNameAfterGap{46, 12};
enum class NamePlace { kAfterBackslash, kAfterPath, kAfterGap };
static_assert(is_call(kSysdv2) && kPath.position == kCall.next());
static_assert(kSeparator.position == kPath.next() && kNameAfterBackslash.position == kSeparator.next());
static_assert(kNameAfterPath.position == kPath.next());
static_assert(kGap.position == kPath.next() && kNameAfterGap.position == kGap.next());
static_assert(kNameAfterBackslash.length == name_line::kFileName.length &&
              kNameAfterPath.length == name_line::kFileName.length &&
              kNameAfterGap.length == name_line::kFileName.length);
}  // namespace path_line

// Drive type 3, in DIV3: the listing argument, whose first positions are
// the file name field.
namespace listing_line {
constexpr std::string_view kDir3 = "DIR3 ";
constexpr Span kCall{1, 5};
constexpr Span kArgument{6, 37};
constexpr Span kFileName{6, 12};
static_assert(kDir3.size() == static_cast<size_t>(kCall.length) && argument_position(kDir3) == kArgument.position);
static_assert(kFileName.position == kArgument.position && kFileName.length == name_line::kFileName.length);
}  // namespace listing_line

// CMB2: the from-file and the to-file, each a name, a point and an
// extension.
namespace combine_line {
constexpr std::string_view kSyscb2 = "SYSCB2 INFILE1=";
constexpr Span kFromName{16, 8};
constexpr Span kFromPoint{24, 1};
constexpr Span kFromExtension{25, 3};
constexpr Span kToAssignment{28, 9};
constexpr Span kToName{37, 8};
constexpr Span kToPoint{45, 1};
constexpr Span kToExtension{46, 3};
static_assert(is_call(kSyscb2) && kFromName.position == kCall.next());
static_assert(kFromPoint.position == kFromName.next() && kFromExtension.position == kFromPoint.next());
static_assert(kToAssignment.position == kFromExtension.next() &&
              kToAssignment.length == static_cast<int>(command_lines::kInfile2.size()));
static_assert(kToName.position == kToAssignment.next() && kToPoint.position == kToName.next() &&
              kToExtension.position == kToPoint.next());
}  // namespace combine_line

// ---- Building a line into `line` (kLineLength bytes), first filled with
// blanks; fields are copied with all their characters.

// "CLS" or "ECHO OFF".
inline void build_command_line(char* line, std::string_view command) {
  fw::fill(line, kLineLength, ' ');
  layouts::put(line, {1, static_cast<int>(command.size())}, command);
}

// `call` is name_line::kSysdv3 or kSysdv5.
inline void build_name_line(char* line, std::string_view call, fw::FieldRef file_name) {
  fw::fill(line, kLineLength, ' ');
  layouts::put(line, kCall, call);
  layouts::put(line, name_line::kFileName, file_name);
  layouts::put(line, name_line::kFinalPoint, kPoint);
}

inline void build_path_line(char* line, fw::FieldRef path, fw::FieldRef file_name, path_line::NamePlace place) {
  using namespace path_line;
  fw::fill(line, kLineLength, ' ');
  layouts::put(line, kCall, kSysdv2);
  layouts::put(line, kPath, path);
  switch (place) {
    case NamePlace::kAfterBackslash:
      layouts::put(line, kSeparator, kBackslash);
      layouts::put(line, kNameAfterBackslash, file_name);
      break;
    case NamePlace::kAfterPath: layouts::put(line, kNameAfterPath, file_name); break;
    case NamePlace::kAfterGap: layouts::put(line, kNameAfterGap, file_name); break;
  }
}

inline void build_listing_line(char* line, fw::FieldRef listing_argument) {
  fw::fill(line, kLineLength, ' ');
  layouts::put(line, listing_line::kCall, listing_line::kDir3);
  layouts::put(line, listing_line::kArgument, listing_argument);
}

inline void build_combine_line(char* line, fw::FieldRef from_name, fw::FieldRef from_extension, fw::FieldRef to_name,
                               fw::FieldRef to_extension) {
  using namespace combine_line;
  fw::fill(line, kLineLength, ' ');
  layouts::put(line, kCall, kSyscb2);
  layouts::put(line, kFromName, from_name);
  layouts::put(line, kFromPoint, kPoint);
  layouts::put(line, kFromExtension, from_extension);
  layouts::put(line, kToAssignment, kInfile2);
  layouts::put(line, kToName, to_name);
  layouts::put(line, kToPoint, kPoint);
  layouts::put(line, kToExtension, to_extension);
}

}  // namespace command_lines
