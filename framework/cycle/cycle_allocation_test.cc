// The cycle runs once per record of files of up to two million records: it
// must not allocate. Counts the allocations of whole runs of different
// lengths through the replaceable global operator new of this test binary.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "framework/console/scripted_console.h"
#include "framework/cycle/driver.h"
#include "framework/cycle/file.h"
#include "framework/cycle/program.h"
#include "framework/cycle/run.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace fw {
namespace {

class CountedInput : public File {
 public:
  explicit CountedInput(long records) : File("INFILE1"), left_(records) {
    record_types.push_back(RecordType{{IdTest{1, IdKind::kCharEqual, 'A'}}, 1, [](Run&, const char*) {}});
  }
  void open(Run&) override {}
  void close(Run&) override {}
  bool primary() const override { return true; }
  bool read_next_primary(Run&) override { return left_-- > 0; }
  const char* record() const override { return "A"; }

 private:
  long left_;
};

class QuietProgram : public Program {
 public:
  explicit QuietProgram(long records) : input_(records) {}
  std::vector<File*> files() override { return {&input_}; }
  void detail_calculations(Run& run) override { run.statement('C', 10); }

 private:
  CountedInput input_;
};

long allocations_of_a_run(long records) {
  ScriptedConsole console;
  Platform platform;
  platform.console = &console;
  platform.date_mmddyy = 10126;
  QuietProgram program(records);
  const long before = allocations.load();
  EXPECT_EQ(drive(program, platform), 0);
  return allocations.load() - before;
}

TEST(CycleAllocations, DoNotGrowWithTheNumberOfRecords) {
  EXPECT_EQ(allocations_of_a_run(10), allocations_of_a_run(20000));
}

}  // namespace
}  // namespace fw
