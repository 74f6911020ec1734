// What a step of a tool came to: success, or why it failed, in the tool's
// own words and, where the host refused something, the host's error text
// after them ("cannot write A:\FILSEC2.DAT (/media/floppy/FILSEC2.DAT): No
// space left on device"). The one convention of the tools' own functions;
// the host's calls themselves report an fw::FsStatus.
#pragma once

#include <string>
#include <utility>

#include "framework/files/file_system.h"

namespace procedures {

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status failure(std::string why) {
    Status status;
    status.failed_ = true;
    status.why_ = std::move(why);
    return status;
  }
  // `what` ("cannot write A:\FILSEC2.DAT (/media/floppy/FILSEC2.DAT)"), then
  // the host's words for the failure.
  static Status host_failure(const std::string& what, const fw::FsStatus& status) {
    return failure(what + ": " + status.text()).behind(status.host_error);
  }
  // The same failure with the host's errno behind it kept, for a caller
  // that reads more into one errno than its words say.
  Status behind(int host_error) && {
    host_error_ = host_error;
    return std::move(*this);
  }

  bool ok() const { return !failed_; }
  const std::string& why() const { return why_; }
  int host_error() const { return host_error_; }  // 0 when the host gave none

 private:
  bool failed_ = false;
  std::string why_;
  int host_error_ = 0;
};

}  // namespace procedures
