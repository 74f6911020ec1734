/*
 * Finds a built-in procedure by its command word in a fixed table, and gives the procedures one
 * way to end with a message and a status: a refusal words its reason and passes through the same
 * function as other endings.
 */
#include "procedures/procedures.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "framework/console/visible_text.h"

namespace procedures {

namespace {

struct BuiltIn {
  const char* name;
  Procedure run;
};

// clang-format off
constexpr BuiltIn kBuiltIns[] = {
    {"SYSDV2", divide_at_path}, {"SYSDV3", divide_on_drive_type_1}, {"SYSDV5", divide_on_drive_type_4}, {"DIR3", list_file_size}, {"SYSCB2", join_section_file},
};
// clang-format on

}  // namespace

int end_saying(Operator& op, const char* procedure, const std::string& why, int status) {
  op.output.complain(procedure ? std::string(procedure) + ": " + why : why);
  return status;
}

int refuse_argument(Operator& op, const char* procedure, std::string_view argument, const std::string& why) {
  return end_saying(op, procedure, "the argument \"" + fw::visible_text(argument) + "\" is refused: " + why, kRefused);
}

// A word must match whole: "dir3" finds list_file_size, "DIR" finds nothing. Lengths are compared
// first, so strncasecmp never reads past a view that need not end in a NUL.
Procedure find_built_in(std::string_view name) {
  // Length and bytes alike: "SYSCB2", a NUL and more is not SYSCB2.
  for (const BuiltIn& built_in : kBuiltIns)
    if (name.size() == std::strlen(built_in.name) && strncasecmp(built_in.name, name.data(), name.size()) == 0)
      return built_in.run;
  return nullptr;
}

}  // namespace procedures
