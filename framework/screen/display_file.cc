/*
 * Connects a program's record area with the operator's screen through named formats. Opening
 * parses the format file into formats_, which writes and reads then depend on. A write freezes the
 * indicators in snapshot_, draws a format into screen_ and, if it has input fields, makes it the
 * current format, with its shown values in save_area_. A read copies those values into record_,
 * lets a FieldEditor change them key by key, and passes the result on to the cycle. Read and write
 * therefore share the snapshot, the save area and the current format.
 */
#include "framework/screen/display_file.h"

#include <algorithm>
#include <optional>

#include "framework/console/console.h"
#include "framework/cycle/run.h"
#include "framework/files/file_system.h"
#include "framework/screen/format_parser.h"
#include "framework/screen/format_search.h"
#include "framework/screen/format_writer.h"
#include "framework/screen/screen_layout.h"

namespace fw {

namespace {

constexpr int kEmptyReadRow = 24;
constexpr int kEmptyReadColumn = 79;
// A read that returns less than this counts as the end of the file, so a file of exactly 65536
// bytes takes a second read that returns 0.
constexpr size_t kReadPiece = 64 << 10;

// The whole format file, read through the file services; a failure gives
// the system's words for it.
bool read_whole_file(FileSystem& fs, const std::string& path, std::string* text, FsStatus* failure) {
  int handle = -1;
  *failure = fs.open_host_input(path, &handle);
  if (!failure->ok()) return false;
  text->clear();
  for (;;) {
    size_t start = text->size(), got = 0;
    // Grows by a full piece to give the read room; the resize after it trims the text to the bytes
    // that arrived.
    text->resize(start + kReadPiece);
    *failure = fs.read(handle, text->data() + start, kReadPiece, &got);
    text->resize(start + got);
    if (!failure->ok() || got < kReadPiece) break;
  }
  (void)fs.close(handle);
  return failure->ok();
}

}  // namespace

DisplayFile::DisplayFile(std::string_view name, int record_length)
    : File(name), record_length_(record_length), record_(record_length + 2, ' '), save_area_(record_length, ' ') {}

// A halt returns here only after CONTINUE. The early returns then leave opened_ as it was, which
// decides whether close() ends the screen.
void DisplayFile::open(Run& run) {
  std::string file_name = format_file_name(name8());
  std::optional<std::string> found =
      find_format_file(file_name, run.platform().search_path, run.platform().format_directory);
  if (!found) {
    run.halt(HaltCode::kFormatFileNotFound, this);
    return;
  }
  format_file_ = *found;
  std::string text;
  FsStatus failure;
  if (!read_whole_file(run.file_system(), format_file_, &text, &failure)) {
    format_file_unusable(run, failure.text());
    return;
  }
  FormatParseError error;
  if (!parse_format_file(text, &formats_, &error)) {
    format_file_unusable(run, "line " + std::to_string(error.line) + ": " + error.message);
    return;
  }
  // A read before any write thus starts from a blank record.
  std::fill(save_area_.begin(), save_area_.end(), ' ');
  opened_ = true;
}

// Halt 38; the reason line says what is wrong with the format file.
void DisplayFile::format_file_unusable(Run& run, const std::string& what) {
  run.halt(HaltCode::kFormatFileUnusable, this, HaltDetail{format_file_, what});
}

void DisplayFile::close(Run& run) {
  if (opened_) run.console().end_screen();
  opened_ = false;
}

void DisplayFile::write(Run& run, std::string_view format_name) {
  snapshot_ = run.indicators();
  // Indicators above the snapshot range count as off in format conditions, whatever the run has
  // set.
  snapshot_.set_range(ind::kSnapshotLast + 1, ind::kCount - 1, false);
  auto it = formats_.find(format_key(format_name));
  if (it == formats_.end()) {
    format_file_unusable(run, "it has no format " + std::string(format_name));
    return;
  }
  const Format& format = it->second;
  std::string_view output(record_.data(), record_length_);
  // While an input format awaits its read, further writes pass null, so the values saved for that
  // read are not overwritten.
  char* save = input_pending_ ? nullptr : save_area_.data();
  ShownFormat shown = show_format(format, snapshot_, output, screen_, save, record_length_);
  run.console().show_screen(screen_);
  if (shown.alarm) run.console().bell();
  // A format without input fields leaves current_format_ alone: a read after it still keys the
  // earlier format, but with conditions tested against the newer snapshot.
  if (shown.has_input) {
    // Points into formats_, so that map entry must outlive its use here.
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
    // The offset moves on before the protect test, so the record layout does not depend on
    // indicators. With lengths 5, 3 (protected) and 4, the keyed fields stand at offsets 0 and 8,
    // and input_length is 12.
    list.input_length += field.length;
    if (field.protect.holds(snapshot_)) continue;
    ++count;
    EditField edit{field, field_cell(*current_format_, field), offset, field_attributes(field, snapshot_)};
    list.fields.push_back(edit);
  }
  // Exactly 256 fields, or input exactly as long as the record, still passes. When both limits are
  // exceeded, the message names the field count.
  if (count > kMaxFieldsToKey || list.input_length > record_length_) {
    const std::string name = current_format_->name.substr(0, current_format_->name.find_last_not_of(' ') + 1);
    format_file_unusable(
        run,
        "format " + name +
            (count > kMaxFieldsToKey ? " has more than " + std::to_string(kMaxFieldsToKey) + " fields to key"
                                     : " has input fields of " + std::to_string(list.input_length) +
                                           " characters, longer than the record of " + std::to_string(record_length_)));
  }
  return list;
}

// A cursor condition that holds beats an unconditional one, even one earlier in the format;
// without either, the first field is taken. The result indexes the keyed list, which has no
// protected fields.
int DisplayFile::cursor_field(const std::vector<EditField>& fields) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].field.cursor.kind == IndicatorCondition::kWhen && fields[i].field.cursor.holds(snapshot_))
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
  // The row counts from the format's start line, so a format that starts lower could place this
  // field past the screen; it is held to the last cell.
  return EditField{nothing, std::min(field_cell(frame, nothing), kScreenCells - 1), record_offset, 0};
}

void DisplayFile::load_allowances() {
  if (!current_format_) return;
  // With a keep flag, the keys allowed by an earlier read stay in force, which is why allowances_
  // outlives the read.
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
  // Must precede the editor, which works directly in record_. Protected fields keep their shown
  // values this way, and a second read without a write starts from the same values again.
  std::copy(save_area_.begin(), save_area_.end(), record_.begin());
  KeyList list = fields_to_key(run);
  if (list.fields.empty()) list.fields.push_back(empty_read_field(list.input_length));
  load_allowances();
  std::array<bool, kCommandKeyCount> saved_command_keys;
  // Saved because a special key puts these indicators back, while a finished record leaves on just
  // the key that ended it: command key 3 sets kCommandKey1 + 2.
  for (int i = 0; i < kCommandKeyCount; ++i) saved_command_keys[i] = run.on(ind::kCommandKey1 + i);
  run.set_range(ind::kCommandKey1, ind::kCommandKey1 + kCommandKeyCount - 1, false);

  // Worked out in its own statement because the next one moves the fields away.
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
      // With an exception indicator the record is not taken in; without one, it is taken in as
      // after a normal finish.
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
    // The editor's count is cumulative, so the difference across one key is the number of bells:
    // from 2 to 3 rings once.
    int alarms = editor.alarms();
    EditOutcome outcome = editor.press(key);
    for (int i = alarms; i < editor.alarms(); ++i) console.bell();
    switch (outcome) {
      case EditOutcome::kEditing: console.echo_screen(screen_); continue;
      case EditOutcome::kHelp:
        show_help(run);
        // Help is drawn in a buffer of its own, so screen_ still holds the format and can be shown
        // again.
        editor.redraw();
        console.show_screen(screen_);
        continue;
      case EditOutcome::kRecord: console.echo_screen(screen_); return ReadOutcome::kRecord;
      case EditOutcome::kSpecialKey: console.echo_screen(screen_); return ReadOutcome::kSpecialKey;
      case EditOutcome::kEndOfInput: return ReadOutcome::kEndOfInput;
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
  // This key just dismisses the help; the editor never gets it.
  run.console().read_key();
}

void DisplayFile::take_record_in(Run& run) {
  identify(run);
  take_in(run);
}

}  // namespace fw
