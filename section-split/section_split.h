// section-split: copies the 512-byte records of INFILE1, unchanged and in
// order, into the section files FILSEC1 to FILSEC6, choosing the section
// from the running byte total against six fixed limits.
#pragma once

#include <array>
#include <vector>

#include "divide-prompt/parameter_record.h"
#include "framework/cycle/program.h"
#include "framework/fields/field.h"
#include "framework/fields/output_record.h"
#include "framework/files/record_file.h"
#include "layouts/section_plan.h"

class SectionSplit : public fw::Program {
 public:
  SectionSplit();

  std::vector<fw::File*> files() override;
  void detail_calculations(fw::Run& run) override;
  // At the end of INFILE1: says on standard error how much of it is in no
  // section, when anything is.
  void last_record_calculations(fw::Run& run) override;

 private:
  static constexpr int kNotFound = 50;  // DVPARM has no record 1

  // One section: the running totals it takes, lower limit exclusive, upper
  // limit inclusive.
  struct Section {
    fw::RecordFile file;
    fw::Number<7> lower;
    fw::Number<7> upper;
  };

  static Section section(int n, const char* name) {
    return {fw::RecordFile({name, fw::FileUse::kOutput, static_cast<int>(section_plan::kRecordBytes)}),
            fw::Number<7>(section_plan::lower_limit(n)), fw::Number<7>(section_plan::upper_limit(n))};
  }
  void read_parameters_once(fw::Run& run);
  void write_section_record(fw::Run& run, fw::RecordFile& section);

  // ---- Files, in declaration order.
  fw::RecordFile infile1_{{"INFILE1", fw::FileUse::kPrimaryInput, 512}};
  fw::RecordFile dvparm_{{"DVPARM", fw::FileUse::kInput, parameter_record::kSplitViewLength}};
  std::array<Section, section_plan::kMostSections> sections_{{
      section(1, "FILSEC1"),
      section(2, "FILSEC2"),
      section(3, "FILSEC3"),
      section(4, "FILSEC4"),
      section(5, "FILSEC5"),
      section(6, "FILSEC6"),
  }};

  // ---- INFILE1 record: positions 1-256 and 257-512.
  fw::Chars<256> first_half_;
  fw::Chars<256> second_half_;
  // The output record: the two fields at positions 1-256 and 257-512 of a
  // record first filled with blanks, so the input record byte for byte.
  fw::OutputRecord output_record_{512, {{1, first_half_}, {257, second_half_}}};

  // ---- DVPARM record 1 as read here (nothing uses it).
  fw::Chars<8> parameter_name_;
  fw::Chars<3> parameter_extension_;
  fw::Number<1> parameter_digit_;

  // ---- Working fields.
  fw::Number<9> running_total_;
  fw::Chars<1> first_record_switch_;
  fw::Chars<1> past_last_section_;  // "1" once the total is past the last limit
  fw::Number<15> records_in_no_section_;
  // The first section whose upper limit the total may not have passed.
  size_t next_section_ = 0;

  // ---- Constants.
  fw::Number<3> record_size_{512};
  fw::Number<1> record_one_{1};
  fw::Chars<1> switch_set_{"1"};
};
