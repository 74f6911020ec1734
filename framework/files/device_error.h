// Critical device errors: the operator decides at once, on row 24, whether
// the run is cancelled, the failure is taken as it is, or the call is tried
// again.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/files/file_system.h"
#include "framework/unwind.h"

namespace fw {

class Console;

constexpr std::string_view kCriticalErrorText = "Critical error, hit C(ancel), I(gnore), or any key to retry ";

class CriticalErrorPrompt {
 public:
  virtual ~CriticalErrorPrompt() = default;
  // Asked after `failure`, a critical device error. True: try the call
  // again. False: "I(gnore)", the call fails with 83. Throws CancelRun for
  // "C(ancel)".
  virtual bool retry(const FsStatus& failure) = 0;
};

// The prompt on the console: other files' buffered records are written out
// first (so a cancelled run loses none of them), then the text is shown at
// row 24 from column 2, under a reason line that names the file (its
// declared name and host path) and the system's error text, and one key
// decides. The end of standard input answers "C": a run without an operator
// cannot be told to retry forever.
class ConsoleCriticalErrorPrompt : public CriticalErrorPrompt {
 public:
  ConsoleCriticalErrorPrompt(Console* console, std::function<void()> flush_files, std::string file_name = {},
                             std::string host_path = {})
      : console_(console),
        flush_files_(std::move(flush_files)),
        file_name_(std::move(file_name)),
        host_path_(std::move(host_path)) {}
  bool retry(const FsStatus& failure) override;

 private:
  Console* console_;
  std::function<void()> flush_files_;
  std::string file_name_;
  std::string host_path_;
};

// Runs `call` (returning FsStatus) until it ends other than in a critical
// device error, asking `prompt` after each one. Ignoring turns the error into
// the failure 83, which the caller reports as any other failure, so a write
// that failed is never taken for one that succeeded. Without a prompt a
// critical error is taken as ignored. A call that a terminating signal
// ended throws Interrupted: the run ends (a call that leaves something to
// tidy does it before it returns).
template <typename Call>
FsStatus with_device_retry(CriticalErrorPrompt* prompt, Call&& call) {
  for (;;) {
    FsStatus status = call();
    if (status.signal != 0) throw Interrupted{status.signal};
    if (!status.critical) return status;
    if (!prompt || !prompt->retry(status)) return FsStatus::failure(dos::kFailOnCriticalError, status.host_error);
  }
}

}  // namespace fw
