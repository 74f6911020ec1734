/*
 * Follows the running executable's link to its folder and applies a fixed relative path to that; a
 * failed lookup yields an empty string, not an exception.
 */
#include "framework/main/installation.h"

#include <filesystem>
#include <system_error>

#include "framework/main/version.h"

namespace fw {

std::string program_directory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  return program.parent_path().string();
}

std::string shipped_data_directory() {
  const std::string programs = program_directory();
  if (programs.empty()) return {};
  // Normalising works on the text alone, so the folder need not exist.
  return (std::filesystem::path(programs) / kDataFromPrograms).lexically_normal().string();
}

}  // namespace fw
