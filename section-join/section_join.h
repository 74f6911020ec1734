// section-join: appends to INFILE2 those 512-byte records of INFILE1 whose
// running byte total lies between the lower and upper bound of the combine
// parameters in DVPARM. Run once per section file, in section order, with a
// range that covers every record, it rebuilds the divided file.
#pragma once

#include <vector>

#include "divide-prompt/parameter_record.h"
#include "framework/cycle/program.h"
#include "framework/fields/field.h"
#include "framework/fields/output_record.h"
#include "framework/files/record_file.h"

class SectionJoin : public fw::Program {
 public:
  SectionJoin();

  std::vector<fw::File*> files() override;
  void detail_calculations(fw::Run& run) override;

 private:
  static constexpr int kNotFound = 50;  // DVPARM has no record 1: the bounds stay 0

  void count_record();
  void read_parameters_once(fw::Run& run);
  void copy_record(fw::Run& run);

  // ---- Files, in declaration order.
  fw::RecordFile infile1_{{"INFILE1", fw::FileUse::kPrimaryInput, 512}};
  fw::RecordFile dvparm_{{"DVPARM", fw::FileUse::kInput, parameter_record::kViewLength}};
  fw::RecordFile infile2_{{"INFILE2", fw::FileUse::kExtend, 512}};

  // ---- INFILE1 record: positions 1-256 and 257-512.
  fw::Chars<256> first_half_;
  fw::Chars<256> second_half_;
  // The output record: the two fields at positions 1-256 and 257-512 of a
  // record first filled with blanks, so the input record byte for byte.
  fw::OutputRecord output_record_{512, {{1, first_half_}, {257, second_half_}}};

  // ---- DVPARM record 1: the combine parameters; only the bounds are used.
  fw::Chars<8> from_name_;
  fw::Chars<3> from_extension_;
  fw::Number<9> lower_bound_;
  fw::Number<9> upper_bound_;
  fw::Chars<8> to_name_;
  fw::Chars<3> to_extension_;
  fw::Number<9> third_number_;

  // ---- Working fields.
  fw::Number<9> running_total_;
  fw::Chars<1> first_record_switch_;
  // "1" once the 9-digit total has wrapped round: the records from there on
  // lie beyond every bound.
  fw::Chars<1> past_counting_;

  // ---- Constants.
  fw::Number<3> record_size_{512};
  fw::Number<1> record_one_{1};
  fw::Chars<1> switch_set_{"1"};
};
