#include "section-split/section_split.h"

#include <string>

#include "framework/console/console.h"
#include "framework/cycle/run.h"
#include "framework/files/file_system.h"

namespace {

// 9999872 as "9,999,872".
std::string with_thousands(long long value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

std::string records_and_bytes(long long records) {
  return with_thousands(records) + (records == 1 ? " record (" : " records (") + with_thousands(records * 512) +
         " bytes)";
}

}  // namespace

SectionSplit::SectionSplit() {
  infile1_.record_types.push_back({{}, 0, [this](fw::Run& run, const char* record) {
                                     run.take_in_character(record, 1, 256, first_half_);
                                     run.take_in_character(record, 257, 256, second_half_);
                                   }});
  dvparm_.record_types.push_back({{}, 0, [this](fw::Run& run, const char* record) {
                                    using namespace parameter_record::split_view;
                                    run.take_in_character(record, kName.position, kName.length, parameter_name_);
                                    run.take_in_character(record, kExtension.position, kExtension.length,
                                                          parameter_extension_);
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
  if (fw::compare(past_last_section_, switch_set_, fw::Condition::kEqual)) {
    fw::add(records_in_no_section_, record_one_, records_in_no_section_);
    return;
  }
  fw::add(running_total_, record_size_, running_total_);

  run.statement('C', 20);
  if (fw::compare(first_record_switch_, switch_set_, fw::Condition::kLess)) read_parameters_once(run);

  // The six ranges ascend without gaps or overlaps, so the first section
  // whose upper limit the total does not exceed is the only one whose range
  // can hold it; the later tests could never succeed. The total only grows,
  // so the sections before the one that took the last record have upper
  // limits it has passed already: the tests start at that one.
  for (; next_section_ < sections_.size(); ++next_section_) {
    Section& section = sections_[next_section_];
    run.statement('C', 60 + 10 * static_cast<int>(next_section_));
    if (!fw::compare(running_total_, section.upper, fw::Condition::kLessOrEqual)) continue;
    if (fw::compare(running_total_, section.lower, fw::Condition::kGreater)) write_section_record(run, section.file);
    return;
  }
  run.statement('C', 120);
  fw::move_right(switch_set_, past_last_section_);
  fw::add(records_in_no_section_, record_one_, records_in_no_section_);
}

// The records past the last limit are left out, as the limits say; the
// operator hears of it rather than finding out from a short rebuilt file.
void SectionSplit::last_record_calculations(fw::Run& run) {
  if (!run.on(fw::ind::kLastRecord)) return;
  const long long left_out = fw::whole_value(records_in_no_section_);
  if (left_out == 0) return;
  const long long taken = fw::whole_value(sections_.back().upper) / 512;
  run.console().message("INFILE1 is " + run.file_system().host_path_of(infile1_.path()) + ": its last " +
                        records_and_bytes(left_out) + (left_out == 1 ? " is" : " are") +
                        " in no section; the six sections hold its first " + records_and_bytes(taken));
}

void SectionSplit::read_parameters_once(fw::Run& run) {
  run.statement('C', 30);
  run.set_off(kNotFound);
  dvparm_.read_by_number(run, record_one_, kNotFound);
  run.statement('C', 40);
  fw::move_right(switch_set_, first_record_switch_);
}

void SectionSplit::write_section_record(fw::Run& run, fw::RecordFile& section) { section.write(run, output_record_); }
