// The field editor of a display file read: keys in; the record area, the
// screen and the read's outcome out. It knows nothing of the run, the
// console or the indicators: the display file feeds it keys one at a time,
// rings the alarm it reports and turns its outcome into the read's outcome.
#pragma once

#include <array>
#include <vector>

#include "framework/console/key.h"
#include "framework/console/screen_buffer.h"
#include "framework/screen/format.h"

namespace fw {

// One field the operator may key into, with its places.
struct EditField {
  FormatField field;       // length, data type and keying options
  int cell = 0;            // screen cell of its first character (0-based)
  int record_offset = 0;   // its place in the record area (0-based)
  uint8_t attributes = 0;  // as the last write showed it
};

struct EditorSettings {
  std::array<bool, kCommandKeyCount> command_keys{};
  std::array<bool, kSpecialKeyCount> special_keys{};
  bool lower_case_allowed = true;
  bool empty_input_blank = false;
};

enum class EditOutcome {
  kEditing,     // the read goes on: feed the next key
  kRecord,      // the input is finished; the record area holds the input record
  kSpecialKey,  // an allowed special key ended the input (special_key())
  kEndOfInput,  // `eokbd`
  kHelp,        // show the format's help, then redraw() and go on
};

// The characters of "cmd" followed by one of them select cmd1..cmd25.
constexpr char kCommandKeySelectors[] = "1234567890-=!@#$%^&*()_+|";

class FieldEditor {
 public:
  // `fields` in the order of the format, never empty (a read with nothing to
  // key passes the length-0 field); editing starts in `first_field`, at its
  // first character, in overwrite mode.
  FieldEditor(std::vector<EditField> fields, int first_field, const EditorSettings& settings, char* record,
              int record_length, ScreenBuffer& screen);

  EditOutcome press(Key key);

  // Draws every field to key and the cursor again (after help or a halt).
  void redraw();

  // How many times the alarm was to sound so far.
  int alarms() const { return alarms_; }
  // The command key (1..26) that finished the input; 0 when none did.
  int command_key() const { return command_key_; }
  SpecialKey special_key() const { return special_key_; }

  int current_field() const { return current_; }
  int cursor() const { return cursor_; }  // 0-based within the field
  bool insert_mode() const { return insert_; }

 private:
  EditField& field() { return fields_[current_]; }
  char* bytes(int index) { return record_ + fields_[index].record_offset; }
  int length() { return field().field.length; }

  EditOutcome character(char c);
  EditOutcome command_selector(Key key);
  EditOutcome special(SpecialKey key);
  bool accepts(char c) const;
  void blank_from_cursor();
  void delete_at(int position);

  // Moving between fields. leave() processes the field being left (fill
  // check, right adjust, sign, keyed); false when the field refuses.
  bool leave(bool check_fill);
  EditOutcome forward();
  EditOutcome backward();
  void enter(int index);
  EditOutcome finish();

  void paint(int index);
  void show_cursor();
  void alarm() { ++alarms_; }

  std::vector<EditField> fields_;
  EditorSettings settings_;
  char* record_;
  int record_length_;
  ScreenBuffer& screen_;

  int current_ = 0;
  int cursor_ = 0;
  bool insert_ = false;
  bool command_pending_ = false;
  std::vector<bool> keyed_;
  std::vector<bool> negative_;
  int alarms_ = 0;
  int command_key_ = 0;
  SpecialKey special_key_ = kSpecialHome;
};

}  // namespace fw
