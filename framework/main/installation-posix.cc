#include "framework/main/installation.h"

#include <filesystem>
#include <system_error>

#include "framework/main/version.h"

namespace fw {

std::string shipped_data_directory() {
  std::error_code error;
  // The running executable itself, whatever PATH or argv[0] said.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  return (program.parent_path() / kDataFromPrograms).lexically_normal().string();
}

}  // namespace fw
