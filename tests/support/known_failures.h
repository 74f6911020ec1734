// Cases of the end-to-end tests that are known to fail until the behaviour
// they check has been built: they are reported as skipped (or, in the fault
// sweep, counted apart) with what is known about them. With
// KNOWN_FAILURES=fail in the environment they fail like any other case, to
// see whether a change has mended them.
#pragma once

#include <cstdlib>
#include <cstring>

namespace e2e {

inline bool known_failures_fail() {
  const char* setting = std::getenv("KNOWN_FAILURES");
  return setting && std::strcmp(setting, "fail") == 0;
}

}  // namespace e2e

// Skips the current test as a known failure, saying why.
#define SKIP_KNOWN_FAILURE(why) \
  if (!e2e::known_failures_fail()) GTEST_SKIP() << "known failure: " << (why)
