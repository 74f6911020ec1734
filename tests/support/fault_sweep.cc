/*
 * Prepares runs under the fault injector. The result of injector_environment alone makes a run
 * that only counts calls; add_fault appends to such a vector the settings that make one call fail,
 * and spread picks the call numbers to try out of a count. The library and the run counts are both
 * found through build_dir.
 */
#include "tests/support/fault_sweep.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tests/support/scratch.h"

namespace e2e {

std::string build_dir() {
  if (std::getenv("BIN_DIR")) return bin_dir() + "/..";
  char exe[4096];
  // readlink writes no terminating zero, so the string takes its length from n; a failure gives an
  // empty path.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.find_last_of('/')) + "/..";
}

std::string fault_library() { return build_dir() + "/tests/libfault_inject.so"; }

std::vector<std::string> injector_environment(const std::string& dir, const std::string& report) {
  // The sanitizers' runtime would refuse a library loaded before it.
  return {"LD_PRELOAD=" + fault_library(), "FAULT_DIR=" + dir, "FAULT_REPORT=" + report,
          "ASAN_OPTIONS=verify_asan_link_order=0"};
}

void add_fault(int call, uint64_t at, const std::string& error, long long keep, std::vector<std::string>* env) {
  env->push_back(std::string("FAULT_CALL=") + fault_call_name(call));
  env->push_back("FAULT_AT=" + std::to_string(at));
  env->push_back("FAULT_ERROR=" + error);
  if (keep >= 0) env->push_back("FAULT_KEEP=" + std::to_string(keep));
}

std::string sweep_points(int default_points) {
  const char* setting = std::getenv("FAULT_SWEEP_POINTS");
  return setting ? setting : std::to_string(default_points);
}

std::vector<uint64_t> spread(uint64_t count, const std::string& points) {
  std::vector<uint64_t> ns;
  if (count == 0) return ns;
  if (points == "all") {
    for (uint64_t n = 1; n <= count; ++n) ns.push_back(n);
    return ns;
  }
  uint64_t wanted = std::max<uint64_t>(1, std::strtoull(points.c_str(), nullptr, 10));
  for (uint64_t i = 0; i < wanted; ++i) {
    // Rounds to the nearest call and reaches both ends: count 10 with 4 points gives 1, 4, 7, 10.
    // Count 3 with 5 points gives 1, 2, 2, 3, 3, and the check below drops the repeats.
    uint64_t n = wanted == 1 ? 1 : 1 + (i * (count - 1) + (wanted - 1) / 2) / (wanted - 1);
    if (ns.empty() || ns.back() != n) ns.push_back(n);
  }
  return ns;
}

std::string case_name(const ::testing::TestParamInfo<SweepCase>& info) {
  std::string name = info.param.fixture;
  // Test names may hold only letters, digits and underscores.
  std::replace(name.begin(), name.end(), '-', '_');
  return name + "_" + fault_call_name(info.param.call);
}

void write_summary(const std::string& name, size_t runs) {
  std::ofstream(build_dir() + "/fault-sweep/" + name + ".runs") << runs << "\n";
}

}  // namespace e2e
