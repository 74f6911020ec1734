// What the fault sweeps share: where the build and the injector are, the
// values of N that a kind of call gets, and the count of runs left for the
// summary line of ./run-tests.sh.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fault_inject.h"

namespace e2e {

// The build: BIN_DIR's parent under ctest, else the parent of the test's folder.
std::string build_dir();

// The preloaded injector (tests/support/fault_inject.h).
std::string fault_library();

// How many values of N each kind of call gets: FAULT_SWEEP_POINTS, else
// `default_points`; "all" takes every N.
std::string sweep_points(int default_points);

// The values of N for `count` calls: `points` of them ("all": every one),
// spread from the first call to the last.
std::vector<uint64_t> spread(uint64_t count, const std::string& points);

// The environment that preloads the injector, counting the calls on the
// files of `dir` into the report file `report`.
std::vector<std::string> injector_environment(const std::string& dir, const std::string& report);

// Adds the fault: the `at`th call of kind `call` fails with the errno named
// `error`, or after `keep` bytes when `keep` is 0 or more.
void add_fault(int call, uint64_t at, const std::string& error, long long keep, std::vector<std::string>* env);

// One case of a sweep: a fixture, and the kind of call that fails in it.
struct SweepCase {
  const char* fixture;
  int call;
};

inline void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.fixture << " " << fault_call_name(c.call); }

// The case's test name, also the name of its count of runs: "section_split_write".
std::string case_name(const ::testing::TestParamInfo<SweepCase>& info);

// Leaves the count of runs of one case in build/fault-sweep/NAME.runs.
void write_summary(const std::string& name, size_t runs);

}  // namespace e2e
