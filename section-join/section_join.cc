#include "section-join/section_join.h"

#include "framework/cycle/run.h"
#include "layouts/join_range.h"

SectionJoin::SectionJoin() {
  infile1_.record_types.push_back({{}, 0, [this](fw::Run& run, const char* record) {
                                     run.take_in_character(record, 1, 256, first_half_);
                                     run.take_in_character(record, 257, 256, second_half_);
                                   }});
  dvparm_.record_types.push_back(
      {{}, 0, [this](fw::Run& run, const char* record) {
         using namespace parameter_record::combine;
         run.take_in_character(record, kFromName.position, kFromName.length, from_name_);
         run.take_in_character(record, kFromExtension.position, kFromExtension.length, from_extension_);
         run.take_in_numeric(record, kLowerBound.position, kLowerBound.length, lower_bound_);
         run.take_in_numeric(record, kUpperBound.position, kUpperBound.length, upper_bound_);
         run.take_in_character(record, kToName.position, kToName.length, to_name_);
         run.take_in_character(record, kToExtension.position, kToExtension.length, to_extension_);
         run.take_in_numeric(record, kThirdNumber.position, kThirdNumber.length, third_number_);
       }});
}

std::vector<fw::File*> SectionJoin::files() { return {&infile1_, &dvparm_, &infile2_}; }

void SectionJoin::detail_calculations(fw::Run& run) {
  run.statement('C', 10);
  count_record();

  run.statement('C', 20);
  if (fw::compare(first_record_switch_, switch_set_, fw::Condition::kLess)) read_parameters_once(run);

  // lower bound <= total <= upper bound, as join_range::copies has it, on
  // the fields themselves: two compares of nine digits cost less than
  // reading the total's value for every record.
  run.statement('C', 50);
  if (fw::compare(past_counting_, switch_set_, fw::Condition::kNotEqual) &&
      fw::compare(running_total_, lower_bound_, fw::Condition::kGreaterOrEqual) &&
      fw::compare(running_total_, upper_bound_, fw::Condition::kLessOrEqual))
    copy_record(run);
}

// The 9-digit total wraps round to zero at 1,000,000,000, beyond every
// bound (join_range::kTotalLimit): from that record on nothing is counted
// or copied, rather than records being copied a second time under a total
// that started again.
void SectionJoin::count_record() {
  if (fw::compare(past_counting_, switch_set_, fw::Condition::kEqual)) return;
  if (fw::add(running_total_, record_size_, running_total_) == fw::Sign::kZero)
    fw::move_right(switch_set_, past_counting_);
}

void SectionJoin::read_parameters_once(fw::Run& run) {
  run.statement('C', 30);
  run.set_off(kNotFound);
  dvparm_.read_by_number(run, record_one_, kNotFound);
  run.statement('C', 40);
  fw::move_right(switch_set_, first_record_switch_);
}

void SectionJoin::copy_record(fw::Run& run) { infile2_.write(run, output_record_); }
