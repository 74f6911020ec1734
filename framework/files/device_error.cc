/*
 * Lets one key on the console decide what becomes of a call that met a device error. Cancelling
 * leaves by an exception, while the returned value tells with_device_retry whether to call again.
 * Without a console the run is cancelled, but only after the flush.
 */
#include "framework/files/device_error.h"

#include <string>

#include "framework/console/console.h"
#include "framework/cycle/halt.h"
#include "framework/unwind.h"

namespace fw {

bool ConsoleCriticalErrorPrompt::retry(const FsStatus& failure) {
  if (flush_files_) flush_files_();
  if (!console_) throw CancelRun{};
  const std::string reason = critical_error_reason_line(file_name_, HaltDetail{host_path_, failure.text()});
  console_->show_prompt(reason, std::string(" ") + std::string(kCriticalErrorText), "");
  Key key = console_->read_key();
  // An attention press is remembered for later; it answers nothing here.
  while (key.code == KeyCode::kAttention) key = console_->read_key();
  // Cleared before the key is judged, so the prompt is gone even when CancelRun is thrown.
  console_->clear_prompt();
  if (key.code == KeyCode::kEndOfInput) throw CancelRun{};
  if (key.code == KeyCode::kChar && (key.ch == 'C' || key.ch == 'c')) throw CancelRun{};
  if (key.code == KeyCode::kChar && (key.ch == 'I' || key.ch == 'i')) return false;
  return true;
}

}  // namespace fw
