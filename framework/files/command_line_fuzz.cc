// Any command tail is either bound or rejected with one of the two
// messages; what is bound holds only upper-case words without separators.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/files/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view tail(reinterpret_cast<const char*>(data), size);
  fw::Assignments assignments;
  std::string message;
  if (!fw::bind_command_line(tail, &assignments, &message)) {
    if (message != "too long command line" && message != "syntax error in command line") std::abort();
    return 0;
  }
  if (assignments.size() * 3 > fw::kMaxCommandLineTokens) std::abort();
  for (const fw::Assignment& assignment : assignments) {
    for (const std::string* word : {&assignment.name, &assignment.value}) {
      if (word->empty()) std::abort();
      for (char c : *word) {
        if ((c >= 'a' && c <= 'z') || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '=' ||
            c == '+' || c == '/')
          std::abort();
      }
    }
  }
  return 0;
}
