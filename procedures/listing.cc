// DIR3: the listing of the file to divide in DIRIN.DAT, in the layout that
// listing-scan reads (CR LF lines of at most 64 characters, the file's
// entry on line 5 with its size right-aligned in positions 13-21), shown to
// the operator as well. Nothing else is touched: listing-scan, which pads
// the file it is given, is not run here (see diskette-procedures(7)).
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "layouts/parameter_record.h"
#include "procedures/arguments.h"
#include "procedures/files.h"
#include "procedures/procedures.h"

namespace procedures {

namespace {

constexpr char kProcedure[] = "DIR3";
constexpr char kListing[] = "DIRIN.DAT";
constexpr size_t kLineLength = 64;
constexpr int64_t kLargestListed = 999999999;  // nine positions

// The folder of the file: the path of the divide request in DVPARM.DAT when
// that request names the same file (drive type 3 puts only the name in the
// argument), else the current directory.
std::string folder_of(DosFiles& files, const std::string& name) {
  std::string text;
  if (!files.read_text(kRequestFile, &text).ok()) return "";
  using parameter_record::divide::kFileName;
  using parameter_record::divide::kPath;
  if (static_cast<int>(text.size()) < kPath.position - 1 + kPath.length) return "";
  if (!same_name(without_blanks(text.substr(kFileName.position - 1, kFileName.length)), name)) return "";
  return without_blanks(text.substr(kPath.position - 1, kPath.length));
}

std::string fit(std::string line) {
  if (line.size() > kLineLength) line.resize(kLineLength);
  return line;
}

// "BIG      DAT  3832832  12-20-26   8:37a": name and extension in 1-12,
// the size right-aligned in 13-21, then the date and time of the file.
std::string entry_line(const std::string& name, int64_t size, time_t modified) {
  size_t point = name.find('.');
  std::string base = name.substr(0, point);
  std::string extension = point == std::string::npos ? "" : name.substr(point + 1);
  tm when{};
  localtime_r(&modified, &when);
  int hour = when.tm_hour % 12 == 0 ? 12 : when.tm_hour % 12;
  char line[96];
  std::snprintf(line, sizeof line, "%-8.8s %-3.3s%9lld  %02d-%02d-%02d  %2d:%02d%c", base.c_str(), extension.c_str(),
                static_cast<long long>(size), when.tm_mon + 1, when.tm_mday, when.tm_year % 100, hour, when.tm_min,
                when.tm_hour < 12 ? 'a' : 'p');
  return line;
}

}  // namespace

int list_file_size(DriveHost& host, Operator& op, std::string_view argument) {
  std::string name;
  if (Status parsed = parse_listing_argument(argument, &name); !parsed.ok())
    return refuse_argument(op, kProcedure, argument, parsed.why());
  // The file listed is the one SYSDV2 then divides: its name in capitals,
  // as the batch programs take it.
  name = in_capitals(name);
  DosFiles files(host);
  const std::string folder = folder_of(files, name);
  const std::string dos_path = join_folder_and_name(folder, name);
  std::string host_path;
  if (Status mapped = files.host_path(dos_path, &host_path); !mapped.ok())
    return end_saying(op, kProcedure, mapped.why(), kRefused);
  FileFacts info;
  if (!host.facts(dos_path, &info).ok() || !info.regular)
    return end_saying(op, kProcedure, dos_path + " is not there (no such file)", kRefused);
  if (info.size > kLargestListed)
    return end_saying(op, kProcedure, dos_path + " is too large for the nine positions of a listing", kRefused);
  // clang-format off
  std::vector<std::string> lines{
      "",
      fit(" Listing of the file to divide"),
      fit(" Directory of  " + (folder.empty() ? std::string(".") : folder)),
      "",
      entry_line(name, info.size, static_cast<time_t>(info.modified)),
      fit("        1 File(s)"),
  };
  // clang-format on
  std::string listing;
  for (const std::string& line : lines) listing += line + "\r\n";
  if (Status written = files.write_text(kListing, listing); !written.ok())
    return end_saying(op, kProcedure, written.why(), kStopped);
  for (const std::string& line : lines) op.output.say(line);
  return kDone;
}

}  // namespace procedures
