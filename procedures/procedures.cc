#include "procedures/procedures.h"

#include <strings.h>

#include <string>

namespace procedures {

namespace {

struct BuiltIn {
  const char* name;
  Procedure run;
};

constexpr BuiltIn kBuiltIns[] = {
    {"SYSDV2", sysdv2}, {"SYSDV3", sysdv3}, {"SYSDV5", sysdv5}, {"DIR3", dir3}, {"SYSCB2", syscb2},
};

}  // namespace

int end_saying(Operator& op, const char* procedure, const std::string& why, int status) {
  op.output.complain(std::string(procedure) + ": " + why);
  return status;
}

int refuse_argument(Operator& op, const char* procedure, std::string_view argument, const std::string& why) {
  return end_saying(op, procedure, "the argument \"" + std::string(argument) + "\" is refused: " + why, kRefused);
}

Procedure find_built_in(std::string_view name) {
  std::string key(name);
  for (const BuiltIn& built_in : kBuiltIns)
    if (strcasecmp(built_in.name, key.c_str()) == 0) return built_in.run;
  return nullptr;
}

}  // namespace procedures
