#include "framework/screen/display_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

#include "framework/console/console.h"
#include "framework/cycle/run.h"
#include "framework/screen/format_parser.h"
#include "framework/screen/format_search.h"
#include "framework/screen/format_writer.h"
#include "framework/screen/screen_layout.h"

namespace fw {

namespace {

constexpr int kFormatFileNotFound = 37;
constexpr int kFormatFileUnusable = 38;
constexpr int kEmptyReadRow = 24;
constexpr int kEmptyReadColumn = 79;

std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// What is wrong with a format file goes to standard error as well, with its
// line: halt 38 itself can name only the display file.
void report(const std::string& file, int line, const std::string& message) {
  if (line > 0)
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, message.c_str());
  else
    std::fprintf(stderr, "%s: %s\n", file.c_str(), message.c_str());
  std::fflush(stderr);
}

}  // namespace

DisplayFile::DisplayFile(std::string_view name, int record_length)
    : File(name), record_length_(record_length), record_(record_length + 2, ' '), save_area_(record_length, ' ') {}

void DisplayFile::open(Run& run) {
  std::string file_name = format_file_name(name8());
  std::optional<std::string> found =
      find_format_file(file_name, run.platform().search_path, run.platform().format_directory);
  if (!found) {
    report(file_name, 0, "not found in the current directory or along PATH");
    run.halt(kFormatFileNotFound, this);
    return;
  }
  format_file_ = *found;
  std::optional<std::string> text = read_whole_file(format_file_);
  if (!text) {
    report(format_file_, 0, "cannot be read");
    run.halt(kFormatFileUnusable, this);
    return;
  }
  FormatParseError error;
  if (!parse_format_file(*text, &formats_, &error)) {
    report(format_file_, error.line, error.message);
    run.halt(kFormatFileUnusable, this);
    return;
  }
  std::fill(save_area_.begin(), save_area_.end(), ' ');
  opened_ = true;
}

void DisplayFile::close(Run& run) {
  if (opened_) run.console().end_screen();
  opened_ = false;
}

void DisplayFile::write(Run& run, std::string_view format_name) {
  snapshot_ = run.indicators();
  snapshot_.set(ind::kCount - 1, false);  // the snapshot ends at 162
  auto it = formats_.find(format_key(format_name));
  if (it == formats_.end()) {
    report(format_file_, 0, "has no format " + std::string(format_name));
    run.halt(kFormatFileUnusable, this);
    return;
  }
  const Format& format = it->second;
  std::string_view output(record_.data(), record_length_);
  char* save = input_pending_ ? nullptr : save_area_.data();
  ShownFormat shown = show_format(format, snapshot_, output, screen_, save, record_length_);
  run.console().show_screen(screen_);
  if (shown.alarm) run.console().bell();
  if (shown.has_input) {
    current_format_ = &format;
    input_pending_ = true;
  }
}

DisplayFile::KeyList DisplayFile::fields_to_key(Run& run) {
  KeyList list;
  if (!current_format_) return list;
  int count = 0;
  for (const FormatField& field : current_format_->fields) {
    if (!field.input) continue;
    int offset = list.input_length;
    list.input_length += field.length;
    if (field.protect.holds(snapshot_)) continue;
    ++count;
    EditField edit{field, field_cell(*current_format_, field), offset, field_attributes(field, snapshot_)};
    list.fields.push_back(edit);
  }
  if (count > kMaxFieldsToKey || list.input_length > record_length_) {
    report(format_file_, 0,
           "format " + current_format_->name + (count > kMaxFieldsToKey ? " has more than 256 fields to key"
                                                                       : " has input fields longer than the record"));
    run.halt(kFormatFileUnusable, this);
  }
  return list;
}

int DisplayFile::cursor_field(const std::vector<EditField>& fields) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].field.cursor.kind == IndicatorCondition::kWhenOn && fields[i].field.cursor.holds(snapshot_))
      return static_cast<int>(i);
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].field.cursor.kind == IndicatorCondition::kAlways) return static_cast<int>(i);
  return 0;
}

// A read with nothing to key still waits for the operator to finish it, in
// a field of length 0 on row 24, column 79 of the format.
EditField DisplayFile::empty_read_field(int record_offset) const {
  FormatField nothing;
  nothing.input = true;
  nothing.row = kEmptyReadRow;
  nothing.column = kEmptyReadColumn;
  Format frame;
  if (current_format_) frame.start_line = current_format_->start_line;
  return EditField{nothing, std::min(field_cell(frame, nothing), kScreenCells - 1), record_offset, 0};
}

void DisplayFile::load_allowances() {
  if (!current_format_) return;
  if (!current_format_->keep_command_keys) allowances_.command_keys = current_format_->command_keys;
  if (!current_format_->keep_special_keys) allowances_.special_keys = current_format_->special_keys;
  allowances_.lower_case_allowed = current_format_->lower_case_allowed;
  allowances_.empty_input_blank = current_format_->empty_input_blank;
}

ReadOutcome DisplayFile::read(Run& run, int exception_indicator, int /*halt_code*/) {
  input_pending_ = false;
  if (ended_) {
    if (exception_indicator) run.set(exception_indicator);
    return ReadOutcome::kEndOfInput;
  }
  std::copy(save_area_.begin(), save_area_.end(), record_.begin());
  KeyList list = fields_to_key(run);
  if (list.fields.empty()) list.fields.push_back(empty_read_field(list.input_length));
  load_allowances();
  std::array<bool, kCommandKeyCount> saved_command_keys;
  for (int i = 0; i < kCommandKeyCount; ++i) saved_command_keys[i] = run.on(ind::kCommandKey1 + i);
  run.set_range(ind::kCommandKey1, ind::kCommandKey1 + kCommandKeyCount - 1, false);

  int first = cursor_field(list.fields);
  FieldEditor editor(std::move(list.fields), first, allowances_, record_.data(), record_length_, screen_);
  ReadOutcome outcome = edit(run, editor);

  switch (outcome) {
    case ReadOutcome::kEndOfInput:
      ended_ = true;
      if (exception_indicator) run.set(exception_indicator);
      return outcome;
    case ReadOutcome::kSpecialKey:
      for (int i = 0; i < kCommandKeyCount; ++i) run.set(ind::kCommandKey1 + i, saved_command_keys[i]);
      if (special_key_indicator) run.set(special_key_indicator);
      if (exception_indicator) {
        run.set(exception_indicator);
        return outcome;
      }
      break;
    case ReadOutcome::kRecord:
      if (editor.command_key()) run.set(ind::kCommandKey1 + editor.command_key() - 1);
      break;
  }
  take_record_in(run);
  return outcome;
}

// The key loop. The attention key is looked at before every key: its halt
// comes up over the screen, and after "0 - CONTINUE" editing goes on.
ReadOutcome DisplayFile::edit(Run& run, FieldEditor& editor) {
  Console& console = run.console();
  run.flush_files();
  console.echo_screen(screen_);
  for (;;) {
    run.check_attention();
    Key key = console.read_key();
    // An attention press during the wait comes to light with the key after
    // it: its halt still comes first.
    run.check_attention();
    if (key.code == KeyCode::kAttention) continue;
    int alarms = editor.alarms();
    EditOutcome outcome = editor.press(key);
    for (int i = alarms; i < editor.alarms(); ++i) console.bell();
    switch (outcome) {
      case EditOutcome::kEditing:
        console.echo_screen(screen_);
        continue;
      case EditOutcome::kHelp:
        show_help(run);
        editor.redraw();
        console.show_screen(screen_);
        continue;
      case EditOutcome::kRecord:
        console.echo_screen(screen_);
        return ReadOutcome::kRecord;
      case EditOutcome::kSpecialKey:
        console.echo_screen(screen_);
        return ReadOutcome::kSpecialKey;
      case EditOutcome::kEndOfInput:
        return ReadOutcome::kEndOfInput;
    }
  }
}

// The format's help lines on a screen of their own until the next key.
void DisplayFile::show_help(Run& run) {
  ScreenBuffer help;
  int row = 1;
  for (const std::string& line : current_format_->help) {
    if (row > kScreenRows) break;
    help.put(row++, 1, line.substr(0, kScreenColumns));
  }
  run.console().show_screen(help);
  run.check_attention();
  run.console().read_key();
}

void DisplayFile::take_record_in(Run& run) {
  identify(run);
  take_in(run);
}

}  // namespace fw
