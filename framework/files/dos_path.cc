/*
 * Works on the text of DOS paths alone and asks the host nothing except through the drive map it
 * is given. A declared file's name becomes a path in path_text, file_path completes its extension,
 * and device_of and route_dos_path then decide where the result leads. Throughout, the first colon
 * ends the drive and the last backslash after it starts the name part.
 */
#include "framework/files/dos_path.h"

namespace fw {

namespace {

// Converts ASCII letters only, so the result does not depend on the locale and other bytes pass
// unchanged.
std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string_view name_part(std::string_view text) {
  size_t start = text.find(':');
  start = start == std::string_view::npos ? 0 : start + 1;
  size_t slash = text.rfind('\\');
  // A backslash before the colon must not move the start back into the drive text.
  if (slash != std::string_view::npos && slash + 1 > start) start = slash + 1;
  return text.substr(start);
}

}  // namespace

std::string path_text(std::string_view file_name, const Assignments& assignments) {
  for (const Assignment& assignment : assignments)
    if (assignment.name == file_name) return assignment.value;
  return std::string(file_name);
}

DosPathParts split_dos_path(std::string_view text) {
  DosPathParts parts;
  size_t rest = 0;
  if (size_t colon = text.find(':'); colon != std::string_view::npos) {
    parts.has_drive = true;
    parts.drive = std::string(text.substr(0, colon));
    rest = colon + 1;
  }
  size_t slash = text.rfind('\\');
  size_t name_start = rest;
  if (slash != std::string_view::npos && slash >= rest) {
    parts.directory = std::string(text.substr(rest, slash + 1 - rest));
    name_start = slash + 1;
  }
  std::string_view name = text.substr(name_start);
  if (size_t point = name.find('.'); point != std::string_view::npos) {
    parts.has_point = true;
    parts.name = std::string(name.substr(0, point));
    parts.extension = std::string(name.substr(point + 1));
  } else {
    parts.name = std::string(name);
  }
  return parts;
}

std::string file_path(std::string_view text) {
  std::string path(text);
  if (name_part(text).find('.') == std::string_view::npos) path += ".DAT";
  return path;
}

DosDevice device_of(std::string_view dos_path) {
  std::string_view name = name_part(dos_path);
  // Without a point, find gives npos and substr keeps the whole name.
  name = name.substr(0, name.find('.'));
  std::string key = upper(name);
  if (key == "CON") return DosDevice::kConsole;
  if (key == "NUL") return DosDevice::kNull;
  if (key == "PRN" || key == "LPT1" || key == "LPT2" || key == "LPT3") return DosDevice::kPrinter;
  return DosDevice::kNone;
}

int route_dos_path(std::string_view dos_path, const DriveMap& drives, HostRoute* out) {
  out->base.clear();
  out->components.clear();
  std::string_view rest = dos_path;
  if (size_t colon = dos_path.find(':'); colon != std::string_view::npos) {
    std::string drive = upper(dos_path.substr(0, colon));
    // The length is tested before drive[0] is read, so an empty drive (":BIG") and a long one
    // ("AB:BIG") both end as invalid.
    auto found = drive.size() == 1 ? drives.find(drive[0]) : drives.end();
    if (found == drives.end()) return 15;
    // A drive has no current directory of its own here: its root serves.
    out->base = found->second;
    rest = dos_path.substr(colon + 1);
  } else if (!rest.empty() && rest[0] == '\\') {
    out->base.assign(1, '/');
  }
  size_t start = 0;
  // Empty pieces are skipped, so leading, doubled and trailing backslashes add no component:
  // "\TMP\\BIG" gives TMP and BIG.
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string_view::npos) end = rest.size();
    if (end > start) out->components.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  if (!out->components.empty()) {
    std::string& last = out->components.back();
    // "BIG." keeps its point in file_path, which stops ".DAT" from being added, and loses it here;
    // "." and ".." stay whole.
    if (last.size() > 1 && last.back() == '.' && last != "..") last.pop_back();
  }
  return 0;
}

}  // namespace fw
