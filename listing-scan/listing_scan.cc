#include "listing-scan/listing_scan.h"

#include <iterator>

#include "framework/cycle/indicators.h"
#include "framework/cycle/run.h"

ListingScan::ListingScan() {
  dirin_.record_types.push_back(
      {{}, 0, [this](fw::Run& run, const char* record) { run.take_in_array(record, 13, 9, size_column_); }});
  dvparm_.record_types.push_back(
      {{}, 0, [this](fw::Run& run, const char* record) { take_in_parameters(run, record); }});
}

// Every field of the combine layout as characters, the bounds too:
// nothing here uses them.
void ListingScan::take_in_parameters(fw::Run& run, const char* record) {
  using parameter_record::combine::kFields;
  // One field for each span: a FieldRef has no empty value.
  const fw::FieldRef fields[std::size(kFields)] = {from_name_, from_extension_, lower_bound_, upper_bound_,
                                                   to_name_,   to_extension_,   third_number_};
  for (size_t i = 0; i < std::size(fields); ++i)
    run.take_in_character(record, kFields[i].position, kFields[i].length, fields[i]);
}

std::vector<fw::File*> ListingScan::files() { return {&dirin_, &dvparm_, &infile2_}; }

void ListingScan::detail_calculations(fw::Run& run) {
  run.statement('C', 10);
  if (fw::compare(first_record_switch_, switch_set_, fw::Condition::kLess)) read_listing_once(run);
  take_listed_size(run);
  compute_pad_count(run);
  write_pad_bytes(run);
  run.statement('C', 200);
  run.set(fw::ind::kLastRecord);
}

// DVPARM record 1, then the first five lines of DIRIN: the fifth line's
// size column stays (or that of the last line, when there are fewer).
void ListingScan::read_listing_once(fw::Run& run) {
  run.statement('C', 20);
  run.set_off(kNoRecord);
  dvparm_.read_by_number(run, one_, kNoRecord);
  run.statement('C', 30);
  fw::move_right(switch_set_, first_record_switch_);
  fw::set_zero(line_count_);
  while (fw::compare(line_count_, lines_to_read_, fw::Condition::kLess)) {
    run.statement('C', 40);
    run.set_off(kNoRecord);
    dirin_.read_next(run, kNoRecord);
    fw::add(line_count_, one_, line_count_);
  }
}

// The digit index ends one past the leading run of non-blank elements (at
// element 1 for a right-aligned size of up to 8 digits); the elements from
// there are moved into the leftmost positions of the listed size.
void ListingScan::take_listed_size(fw::Run& run) {
  run.statement('C', 50);
  fw::move_right(one_, digit_index_);
  for (int i = 0; i < 9; ++i) {
    run.statement('C', 60);
    fw::FieldRef element = run.select_element(size_column_, digit_index_);
    if (fw::compare(element, blank_, fw::Condition::kNotEqual)) fw::add(digit_index_, one_, digit_index_);
  }
  run.statement('C', 70);
  run.select_element(size_column_, digit_index_);
  fw::move_array(size_column_, listed_size_);
}

// The smallest multiple of 3548 strictly above the listed size.
void ListingScan::compute_pad_count(fw::Run& run) {
  run.statement('C', 80);
  run.divide(listed_size_, pad_block_, padded_size_);
  run.statement('C', 90);
  fw::add(padded_size_, one_, padded_size_);
  run.statement('C', 100);
  fw::multiply(pad_block_, padded_size_, padded_size_);
  run.statement('C', 110);
  fw::subtract(padded_size_, listed_size_, pad_count_);
}

void ListingScan::write_pad_bytes(fw::Run& run) {
  while (fw::compare(pad_count_, zero_, fw::Condition::kGreater)) {
    run.statement('C', 120);
    infile2_.record_area()[0] = kPadByte;
    infile2_.write(run);
    fw::subtract(pad_count_, one_, pad_count_);
  }
}
