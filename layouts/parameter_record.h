// The parameter record DVPARM: the one record through which a front end
// hands its request to the batch programs. Written by the front ends as an
// 80-character text record (stored as its first 50 characters and a CR,
// 51 bytes, since position 50 is always "1" and nothing after it is ever
// non-blank); read by the batch programs as record 1 of a fixed-length file
// of 12 or 50 bytes.
//
// Every position is defined here once; writers and readers use these spans
// and never spell a position of their own. The programs include it as
// divide-prompt/parameter_record.h, the tools from here.
#pragma once

#include <string>

#include "framework/fields/field.h"
#include "layouts/span.h"

namespace parameter_record {

using layouts::Span;

constexpr char kFileName[] = "DVPARM";
constexpr int kRecordLength = 80;  // as the front ends declare it (text)
constexpr int kStoredLength = 50;  // characters that reach the file, before the CR
constexpr char kMark = '1';        // position 50 of both layouts
constexpr Span kMarkSpan{50, 1};

// Divide parameters, written by divide-prompt.
namespace divide {
constexpr Span kFileName{1, 12};   // name, point and extension as typed
constexpr Span kPath{13, 25};      // where the file lies, as typed
constexpr Span kDriveType{38, 1};  // 1 digit: 1..4
}  // namespace divide

// Combine parameters, written by combine-prompt. The bounds are byte totals.
namespace combine {
constexpr Span kFromName{1, 8};
constexpr Span kFromExtension{9, 3};
constexpr Span kLowerBound{12, 9};
constexpr Span kUpperBound{21, 9};
constexpr Span kToName{30, 8};
constexpr Span kToExtension{38, 3};
constexpr Span kThirdNumber{41, 9};
// Every field, in the order of the record.
constexpr Span kFields[] = {kFromName, kFromExtension, kLowerBound, kUpperBound, kToName, kToExtension, kThirdNumber};
}  // namespace combine

// The readers' fixed-length views of record 1. Their positions follow the
// combine layout; with divide parameters in the file the same bytes are
// simply taken in under these spans.
constexpr int kSplitViewLength = 12;  // section-split
constexpr int kViewLength = 50;       // listing-scan and section-join
namespace split_view {
constexpr Span kName{1, 8};
constexpr Span kExtension{9, 3};
constexpr Span kDigit{12, 1};  // a number of 1 digit
}  // namespace split_view

// Builds the divide record into `record` (kRecordLength bytes): blanks,
// then the three fields and the mark. Fields longer than their span are
// cut; shorter ones leave blanks.
inline void build_divide_record(char* record, fw::FieldRef file_name, fw::FieldRef path, fw::FieldRef drive_type) {
  fw::fill(record, kRecordLength, ' ');
  layouts::put(record, divide::kFileName, file_name);
  layouts::put(record, divide::kPath, path);
  layouts::put(record, divide::kDriveType, drive_type);
  record[kMarkSpan.position - 1] = kMark;
}

// Builds the combine record into `record` (kRecordLength bytes). The three
// numbers are 9-digit fields in zoned form, leading zeros included.
inline void build_combine_record(char* record, fw::FieldRef from_name, fw::FieldRef from_extension,
                                 fw::FieldRef lower_bound, fw::FieldRef upper_bound, fw::FieldRef to_name,
                                 fw::FieldRef to_extension, fw::FieldRef third_number) {
  fw::fill(record, kRecordLength, ' ');
  layouts::put(record, combine::kFromName, from_name);
  layouts::put(record, combine::kFromExtension, from_extension);
  layouts::put(record, combine::kLowerBound, lower_bound);
  layouts::put(record, combine::kUpperBound, upper_bound);
  layouts::put(record, combine::kToName, to_name);
  layouts::put(record, combine::kToExtension, to_extension);
  layouts::put(record, combine::kThirdNumber, third_number);
  record[kMarkSpan.position - 1] = kMark;
}

// The record as the front ends' text file holds it: its first
// kStoredLength characters and a CR.
inline std::string stored_text(const char* record) { return std::string(record, kStoredLength) + '\r'; }

}  // namespace parameter_record
