// The program description: what each program supplies to the driver. The
// driver owns the order in which these routines run.
#pragma once

#include <array>
#include <vector>

#include "framework/fields/field.h"

namespace fw {

class File;
class Run;

class Program {
 public:
  virtual ~Program() = default;

  // The file table in declaration order.
  virtual std::vector<File*> files() = 0;

  virtual void first_page_output(Run&) {}
  virtual void heading_output(Run&) {}
  virtual void detail_output(Run&) {}
  virtual void total_calculations(Run&) {}
  virtual void last_record_calculations(Run&) {}
  virtual void total_output(Run&) {}
  virtual void last_record_output(Run&) {}
  virtual void detail_calculations(Run&) = 0;

  std::array<Number<4>, 8> page_counters;
  Number<3> return_code;
  Number<6> date;  // MMDDYY, set at start-up
};

}  // namespace fw
