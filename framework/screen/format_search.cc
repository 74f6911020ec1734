/*
 * Turns a display name into a format file name and looks for that file on disk. The lookup chains
 * its candidates in one list, with the split search path between the current directory and the
 * shipped folder, and stops at the first regular file. Nothing is remembered between calls.
 */
#include "framework/screen/format_search.h"

#include <filesystem>
#include <system_error>

namespace fw {

std::string format_file_name(std::string_view display_name8) {
  size_t end = display_name8.find_last_not_of(' ');
  // A name that is empty or all blanks leaves nothing before the suffix and gives ".FMT".
  std::string name(end == std::string_view::npos ? std::string_view() : display_name8.substr(0, end + 1));
  return name + ".FMT";
}

std::vector<std::string> search_directories(std::string_view search_path) {
  std::vector<std::string> directories;
  if (search_path.empty()) return directories;
  size_t start = 0;
  for (;;) {
    size_t colon = search_path.find(':', start);
    // After a trailing colon start equals the path's size, where substr still gives an empty
    // entry: "/b:" yields "/b" and ".".
    std::string_view entry = search_path.substr(start, colon == std::string_view::npos ? colon : colon - start);
    directories.emplace_back(entry.empty() ? "." : entry);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return directories;
}

std::optional<std::string> find_format_file(const std::string& file_name, std::string_view search_path,
                                            std::string_view shipped_directory) {
  std::vector<std::string> directories{"."};
  for (std::string& directory : search_directories(search_path)) directories.push_back(std::move(directory));
  if (!shipped_directory.empty()) directories.emplace_back(shipped_directory);
  for (const std::string& directory : directories) {
    std::filesystem::path candidate = std::filesystem::path(directory) / file_name;
    // With an error code the check does not throw on a missing or unreadable directory; the search
    // just goes on.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
  }
  return std::nullopt;
}

}  // namespace fw
