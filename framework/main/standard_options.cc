#include "framework/main/standard_options.h"

#include <errno.h>

#include <cstdio>
#include <cstring>

#include "framework/main/version.h"

namespace fw {

namespace {

constexpr int kAnsweredStatus = 0;
constexpr int kWriteErrorStatus = 1;

// The answer is the command's whole output: one that did not reach standard
// output (a full device, a closed descriptor) is a failure the caller must
// see, as with any other command that prints.
int print(std::string_view command, std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return kAnsweredStatus;
  const int error = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(command.size()), command.data(),
               std::strerror(error));
  return kWriteErrorStatus;
}

}  // namespace

int answer_help(std::string_view command, std::string_view usage) { return print(command, usage); }

int answer_version(std::string_view command) {
  std::string text(command);
  text += std::string(" (") + kSuiteName + ") " + kSuiteVersion + "\n" + kCopyright + "\n" + kLicence + "\n";
  return print(command, text);
}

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
  const std::string name = command_name(argc, argv);
  if (option == "--help") return answer_help(name, usage());
  if (option == "--version") return answer_version(name);
  return std::nullopt;
}

}  // namespace fw
