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

  // Once, before the first cycle.
  virtual void first_page_output(Run&) {}
  // At the start of every cycle.
  virtual void heading_output(Run&) {}
  virtual void detail_output(Run&) {}
  // The total-time step, in this order: in every cycle that read a record
  // after the first one, and in the cycle that finds the last-record
  // indicator on. The last-record routines are therefore not only run at the
  // last record: what belongs to it alone tests ind::kLastRecord. A
  // "2 - CONTROLLED ABORT" runs the two last-record routines once more.
  virtual void total_calculations(Run&) {}
  virtual void last_record_calculations(Run&) {}
  virtual void total_output(Run&) {}
  virtual void last_record_output(Run&) {}
  // Once per record of the primary file; without one, once per cycle until
  // the program sets ind::kLastRecord itself.
  virtual void detail_calculations(Run&) = 0;

  std::array<Number<4>, 8> page_counters;
  Number<3> return_code;
  Number<6> date;  // MMDDYY, set at start-up
};

}  // namespace fw
