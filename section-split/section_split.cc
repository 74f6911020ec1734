#include "section-split/section_split.h"

#include "framework/cycle/run.h"

SectionSplit::SectionSplit() {
  infile1_.record_types.push_back({{}, 0, [this](fw::Run& run, const char* record) {
    run.take_in_character(record, 1, 256, first_half_);
    run.take_in_character(record, 257, 256, second_half_);
  }});
  dvparm_.record_types.push_back({{}, 0, [this](fw::Run& run, const char* record) {
    using namespace parameter_record::split_view;
    run.take_in_character(record, kName.position, kName.length, parameter_name_);
    run.take_in_character(record, kExtension.position, kExtension.length, parameter_extension_);
    run.take_in_numeric(record, kDigit.position, kDigit.length, parameter_digit_);
  }});
}

std::vector<fw::File*> SectionSplit::files() {
  std::vector<fw::File*> files{&infile1_, &dvparm_};
  for (Section& section : sections_) files.push_back(&section.file);
  return files;
}

void SectionSplit::detail_calculations(fw::Run& run) {
  // Past the last section the total stops growing: such records go nowhere,
  // and a 9-digit total that wrapped round would send them to the first
  // sections again.
  run.statement('C', 10);
  if (fw::compare(past_last_section_, switch_set_, fw::Condition::kEqual)) return;
  fw::add(running_total_, record_size_, running_total_);

  run.statement('C', 20);
  if (fw::compare(first_record_switch_, switch_set_, fw::Condition::kLess)) read_parameters_once(run);

  // The six ranges ascend without gaps or overlaps, so the first section
  // whose upper limit the total does not exceed is the only one whose range
  // can hold it; the later tests could never succeed.
  int statement = 50;
  for (Section& section : sections_) {
    run.statement('C', statement += 10);
    if (!fw::compare(running_total_, section.upper, fw::Condition::kLessOrEqual)) continue;
    if (fw::compare(running_total_, section.lower, fw::Condition::kGreater)) write_section_record(run, section.file);
    return;
  }
  run.statement('C', 120);
  fw::move_right(switch_set_, past_last_section_);
}

void SectionSplit::read_parameters_once(fw::Run& run) {
  run.statement('C', 30);
  run.set_off(kNotFound);
  dvparm_.read_by_number(run, record_one_, kNotFound);
  run.statement('C', 40);
  fw::move_right(switch_set_, first_record_switch_);
}

void SectionSplit::write_section_record(fw::Run& run, fw::RecordFile& section) {
  char* record = section.record_area();
  fw::fill(record, 512, ' ');
  fw::place(record, 1, first_half_);
  fw::place(record, 257, second_half_);
  section.write(run);
}
