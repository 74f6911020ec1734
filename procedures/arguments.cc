#include "procedures/arguments.h"

#include <cstring>

#include "framework/console/visible_text.h"
#include "layouts/command_lines.h"

namespace procedures {

namespace {

// The words and field lengths of the lines that the front ends write.
using command_lines::kInfile1;
using command_lines::kInfile2;
constexpr size_t kNameField = command_lines::name_line::kFileName.length;
constexpr size_t kPathField = command_lines::path_line::kPath.length;
constexpr std::string_view kListingGap{"          ", command_lines::path_line::kGap.length};
static_assert(command_lines::path_line::kGap.length <= 10);

// A piece of the argument in a reason: the argument comes from a command
// file, and a control byte of it must not act on the operator's terminal.
std::string quoted(std::string_view text) { return "\"" + fw::visible_text(text) + "\""; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && same_name(text.substr(0, prefix.size()), prefix);
}

// Letters, digits and the punctuation that DOS allows in a name. Blanks,
// the batch programs' delimiters (, = + /) and the path and wildcard
// characters are not among them.
bool name_character(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

Status check_part(std::string_view part, size_t most, const char* what) {
  if (part.size() > most)
    return Status::failure(std::string(what) + " " + quoted(part) + " is longer than " + std::to_string(most) +
                           " characters");
  for (char c : part)
    if (!name_character(c))
      return Status::failure(std::string(what) + " " + quoted(part) + " holds " + quoted({&c, 1}) +
                             ", which a DOS name cannot hold");
  return {};
}

// The name as a DOS path names it: one without an extension keeps a final
// point, so that the batch programs add no ".DAT" to it.
std::string as_dos_name(std::string name) {
  if (name.find('.') == std::string::npos) name += '.';
  return name;
}

// A DOS path of a folder: an optional drive letter and ":", then names
// separated by "\"; the path's own final "\" is allowed.
Status check_folder(std::string_view path) {
  std::string_view rest = path;
  if (rest.size() >= 2 && rest[1] == ':') {
    char drive = rest[0];
    if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')))
      return Status::failure("the drive " + quoted(rest.substr(0, 2)) + " is not a letter");
    rest.remove_prefix(2);
  }
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    std::string_view part = rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    bool first = start == 0;
    bool last = end == std::string_view::npos;
    if (part.empty()) {
      // "\DATA" starts at the root; "DATA\" ends with the separator; "\\" is no folder.
      if (!(first || last)) return Status::failure("the path " + quoted(path) + " holds an empty folder name");
    } else if (part != "." && part != "..") {
      if (Status refused = check_file_name(part); !refused.ok()) return refused;
    }
    if (last) break;
    start = end + 1;
  }
  return {};
}

}  // namespace

std::string without_blanks(std::string_view text) {
  std::string result;
  for (char c : text)
    if (c != ' ') result += c;
  return result;
}

std::string shown_name(std::string name) {
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

std::string in_capitals(std::string dos_path) {
  for (char& c : dos_path) c = upper(c);
  return dos_path;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

std::string join_folder_and_name(std::string folder, const std::string& name) {
  // One "\" between folder and name, whichever side brought it.
  if (!folder.empty() && folder.back() != '\\' && !(folder.size() == 2 && folder[1] == ':')) folder += '\\';
  return folder + as_dos_name(name);
}

Status check_file_name(std::string_view name) {
  if (name.empty() || name == ".") return Status::failure("the file name is blank");
  size_t point = name.find('.');
  std::string_view base = name.substr(0, point);
  std::string_view extension = point == std::string_view::npos ? "" : name.substr(point + 1);
  if (extension.find('.') != std::string_view::npos)
    return Status::failure("the file name " + quoted(name) + " holds more than one point");
  if (base.empty()) return Status::failure("the file name " + quoted(name) + " has no name before its point");
  if (Status refused = check_part(base, 8, "the name"); !refused.ok()) return refused;
  return check_part(extension, 3, "the extension");
}

namespace {

// A name as the batch programs get it, whose final point may only be the
// mark of a name without an extension: "BIG." is BIG, "BIG.DAT." no name.
Status check_marked_name(const std::string& name) {
  const bool marks_no_extension = !name.empty() && name.find('.') == name.size() - 1;
  return check_file_name(marks_no_extension ? shown_name(name) : name);
}

}  // namespace

Status parse_name_argument(std::string_view argument, int drive_type, FileToDivide* out) {
  if (!starts_with_ignoring_case(argument, kInfile1)) return Status::failure("it does not begin with INFILE1=");
  std::string_view value = argument.substr(kInfile1.size());
  if (value.empty() || value.back() != '.') return Status::failure("the file name field does not end in \".\"");
  std::string_view field = value.substr(0, value.size() - 1);
  if (field.size() > kNameField) return Status::failure("the file name field is longer than 12 positions");
  std::string name = without_blanks(field);
  if (name.empty()) return Status::failure("the file name field is blank");
  // A name with an extension loses the final point; one without keeps it as
  // its mark of "no extension".
  if (name.find('.') == std::string::npos) name += '.';
  if (Status refused = check_marked_name(name); !refused.ok()) return refused;
  out->dos_path = name;
  out->file_name = shown_name(name);
  out->drive_type = drive_type;
  return {};
}

Status parse_path_argument(std::string_view argument, FileToDivide* out) {
  if (!starts_with_ignoring_case(argument, kInfile1)) return Status::failure("it does not begin with INFILE1=");
  std::string_view value = argument.substr(kInfile1.size());
  if (value.size() <= kPathField) return Status::failure("no file name follows the 25-position path field");
  std::string_view path_field = value.substr(0, kPathField);
  std::string_view rest = value.substr(kPathField);
  std::string_view name_field;
  int drive_type = 2;
  if (rest.front() == '\\') {
    name_field = rest.substr(1);
  } else if (rest.substr(0, kListingGap.size()) == kListingGap) {
    name_field = rest.substr(kListingGap.size());
    drive_type = 3;
  } else if (path_field.back() == '\\') {
    name_field = rest;
  } else {
    return Status::failure("the path field is followed neither by \"\\\" nor by five blanks");
  }
  if (name_field.size() > kNameField) return Status::failure("the file name field is longer than 12 positions");
  std::string folder = without_blanks(path_field);
  std::string name = without_blanks(name_field);
  if (folder.empty()) return Status::failure("the path field is blank");
  if (name.empty()) return Status::failure("the file name field is blank");
  if (Status refused = check_folder(folder); !refused.ok()) return refused;
  if (Status refused = check_file_name(name); !refused.ok()) return refused;
  out->dos_path = join_folder_and_name(folder, name);
  out->file_name = name;
  out->drive_type = drive_type;
  return {};
}

namespace {

Status parse_join_file(std::string_view text, const char* which, std::string* out) {
  std::string name = without_blanks(text);
  if (name.empty() || name == ".") return Status::failure(std::string("the ") + which + " is blank");
  if (name.find('.') == std::string::npos)
    return Status::failure(std::string("the ") + which + " " + quoted(name) + " has no \".\"");
  if (Status refused = check_marked_name(name); !refused.ok()) return refused;
  *out = name;
  return {};
}

}  // namespace

Status parse_combine_argument(std::string_view argument, FilesToJoin* out) {
  if (!starts_with_ignoring_case(argument, kInfile1)) return Status::failure("it does not begin with INFILE1=");
  std::string_view value = argument.substr(kInfile1.size());
  size_t second = std::string_view::npos;
  for (size_t i = 0; i + kInfile2.size() <= value.size(); ++i)
    if (starts_with_ignoring_case(value.substr(i), kInfile2)) {
      second = i;
      break;
    }
  if (second == std::string_view::npos) return Status::failure("it has no \",INFILE2=\"");
  if (Status refused = parse_join_file(value.substr(0, second), "from-file", &out->from); !refused.ok()) return refused;
  return parse_join_file(value.substr(second + kInfile2.size()), "to-file", &out->to);
}

Status parse_listing_argument(std::string_view argument, std::string* file_name) {
  std::string name = without_blanks(argument.substr(0, kNameField));
  if (name.empty()) return Status::failure("the file name field is blank");
  if (Status refused = check_file_name(name); !refused.ok()) return refused;
  *file_name = name;
  return {};
}

}  // namespace procedures
