// listing-scan: takes a file size from the fifth line of the directory
// listing DIRIN and appends pad bytes (FF hexadecimal) to INFILE2 until a
// file of that size reaches the next multiple of 3548 above it.
#pragma once

#include <vector>

#include "divide-prompt/parameter_record.h"
#include "framework/cycle/program.h"
#include "framework/fields/field.h"
#include "framework/files/record_file.h"

class ListingScan : public fw::Program {
 public:
  ListingScan();

  std::vector<fw::File*> files() override;
  void detail_calculations(fw::Run& run) override;

 private:
  // Not found (DVPARM) and end of file (DIRIN): neither stops the run.
  static constexpr int kNoRecord = 50;
  void take_in_parameters(fw::Run& run, const char* record);

  void read_listing_once(fw::Run& run);
  void take_listed_size(fw::Run& run);
  void compute_pad_count(fw::Run& run);
  void write_pad_bytes(fw::Run& run);

  // ---- Files, in declaration order.
  fw::RecordFile dirin_{{"DIRIN", fw::FileUse::kInput, 64, fw::RecordForm::kText}};
  fw::RecordFile dvparm_{{"DVPARM", fw::FileUse::kInput, parameter_record::kViewLength}};
  fw::RecordFile infile2_{{"INFILE2", fw::FileUse::kExtend, 1}};

  // ---- DIRIN line: positions 13-21, the size column.
  fw::Array<9, 1> size_column_;

  // ---- DVPARM record 1 under the combine layout, all as characters
  // (nothing uses it).
  fw::Chars<8> from_name_;
  fw::Chars<3> from_extension_;
  fw::Chars<9> lower_bound_;
  fw::Chars<9> upper_bound_;
  fw::Chars<8> to_name_;
  fw::Chars<3> to_extension_;
  fw::Chars<9> third_number_;

  // ---- Working fields.
  fw::Chars<1> first_record_switch_;
  fw::Number<9> listed_size_;
  fw::Number<9> padded_size_;
  fw::Number<4> pad_count_;
  fw::Number<2> digit_index_;
  fw::Number<1> line_count_;

  // ---- Constants.
  fw::Number<4> pad_block_{3548};
  fw::Number<1> one_{1};
  fw::Number<1> zero_{0};
  fw::Number<1> lines_to_read_{5};
  fw::Chars<1> switch_set_{"1"};
  fw::Chars<1> blank_{" "};
  static constexpr char kPadByte = '\xFF';
};
