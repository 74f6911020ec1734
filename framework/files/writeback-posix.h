// Hands the outputs' written data to their devices while the program runs,
// so that the sync at each close finds little left to wait for. Nothing here
// waits and nothing here fails: the sync at the close reports what went
// wrong, and where handing over does not apply (a pipe, a terminal, a
// memory file system) it is found out once per output and skipped.
//
// Data goes over in steps of at most kStep bytes of an output, and all of an
// output's data when the program goes on to write another output: a section
// whose range has been passed gets nothing more.
#pragma once

#include <cstddef>
#include <vector>

namespace fw {

class Writeback {
 public:
  static constexpr size_t kStep = 2 << 20;

  // `size` bytes have just been written to `handle`.
  void wrote(int handle, size_t size);
  // The handle is closed; a later one of the same number is another file.
  void closed(int handle);

 private:
  enum class Applies : unsigned char { kUnknown, kYes, kNo };
  struct Output {
    Applies applies = Applies::kUnknown;
    size_t pending = 0;  // written since the last hand-over
  };

  Output& output(int handle);
  void hand_over(int handle, Output& output);

  std::vector<Output> outputs_;  // by handle
  int last_written_ = -1;
};

}  // namespace fw
