// Where a display file's format file is found: the current directory first,
// then each directory of the host's search path in its order, then the
// folder of the format files shipped with the programs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The format file name of a display file: its name without trailing blanks
// and ".FMT" (SYSDIV2 gives SYSDIV2.FMT).
std::string format_file_name(std::string_view display_name8);

// The directories of a search path in the host's own convention: entries
// separated by ":", of any length; an empty entry is the current directory.
std::vector<std::string> search_directories(std::string_view search_path);

// The first existing regular file of that name in the current directory,
// along the search path or in the shipped folder (when one is given); none
// when no directory has it.
std::optional<std::string> find_format_file(const std::string& file_name, std::string_view search_path,
                                            std::string_view shipped_directory = {});

}  // namespace fw
