#include "framework/main/standard_options.h"

#include <cstdio>
#include <cstring>

#include "framework/main/version.h"

namespace fw {

namespace {

constexpr int kAnsweredStatus = 0;

void print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

std::string command_name(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return kSuiteName;
  const char* slash = std::strrchr(argv[0], '/');
  return slash ? slash + 1 : argv[0];
}

std::string command_tail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::optional<int> answer_standard_option(int argc, char** argv, const std::function<std::string()>& usage) {
  if (argc != 2) return std::nullopt;
  const std::string_view option = argv[1];
  if (option == "--help") {
    print(usage());
    return kAnsweredStatus;
  }
  if (option == "--version") {
    print(command_name(argc, argv) + " (" + kSuiteName + ") " + kSuiteVersion + "\n");
    return kAnsweredStatus;
  }
  return std::nullopt;
}

}  // namespace fw
