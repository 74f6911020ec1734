/*
 * Applies one key at a time to the current field, changing its bytes directly in the caller's
 * record and repainting it on the screen. press() turns a key into an edit at the cursor, a move
 * to another field or an end of the input. Field moves, Enter and special keys go through leave(),
 * which puts the field into its stored form; a move then calls enter() on the next one. While a
 * signed field is edited its sign is out of the last byte, and negative_ holds it until leave()
 * writes it back. finish() judges by keyed_, which tells what each field held when last left.
 */
#include "framework/screen/field_editor.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "framework/screen/screen_layout.h"

namespace fw {

namespace {

// Gives -1 for an all-blank or empty field, so adding 1 always gives a cursor position within
// 0..length.
int last_non_blank(const char* bytes, int length) {
  for (int i = length - 1; i >= 0; --i)
    if (bytes[i] != ' ') return i;
  return -1;
}

// The field's characters without blanks on either side, moved to its right
// end; the places before them get the fill byte.
void right_adjust(char* bytes, int length, char fill_byte) {
  int last = last_non_blank(bytes, length);
  if (last < 0) {
    std::memset(bytes, fill_byte, length);
    return;
  }
  int first = 0;
  while (bytes[first] == ' ') ++first;
  int count = last - first + 1;
  // The two ranges can overlap: "123  " moves three bytes from 0 to 2, and zero fill then makes it
  // "00123".
  std::memmove(bytes + length - count, bytes + first, count);
  std::memset(bytes, fill_byte, length - count);
}

// The last digit of a signed number in its negative zone, or back to plain.
char signed_last(char digit, bool negative) {
  char plain = plain_digit(digit);
  // A blank last place counts as 0, so a negative field left blank still gets a digit to carry its
  // sign.
  if (plain < '0' || plain > '9') plain = '0';
  if (!negative) return plain;
  // Negative 0 becomes }, 1 becomes J and 9 becomes R.
  return plain == '0' ? '}' : static_cast<char>('J' + (plain - '1'));
}

// press() dereferences the result untested for the codes that share its special key case, so a
// code added there needs a line here too. Help is handled apart.
std::optional<SpecialKey> special_of(KeyCode code) {
  switch (code) {
    case KeyCode::kPrintHost: return kSpecialPrintHost;
    case KeyCode::kRollUp: return kSpecialRollUp;
    case KeyCode::kRollDown: return kSpecialRollDown;
    case KeyCode::kClear: return kSpecialClear;
    case KeyCode::kHome: return kSpecialHome;
    default: return std::nullopt;
  }
}

}  // namespace

FieldEditor::FieldEditor(std::vector<EditField> fields, int first_field, const EditorSettings& settings, char* record,
                         int record_length, ScreenBuffer& screen)
    : fields_(std::move(fields)),
      settings_(settings),
      record_(record),
      record_length_(record_length),
      screen_(screen),
      keyed_(fields_.size(), false),
      negative_(fields_.size(), false) {
  // The signs must be read before enter() below, which replaces the first field's last byte by its
  // plain digit.
  for (size_t i = 0; i < fields_.size(); ++i) {
    const FormatField& f = fields_[i].field;
    if (f.data_type == DataType::kSigned && f.length > 0) negative_[i] = negative_zone(bytes(i)[f.length - 1]);
  }
  enter(first_field);
}

EditOutcome FieldEditor::press(Key key) {
  // Whatever key follows "cmd" is taken as the selector, even Enter or a field key.
  if (command_pending_) return command_selector(key);
  switch (key.code) {
    case KeyCode::kChar: return character(key.ch);
    case KeyCode::kEnter: return finish();
    case KeyCode::kCommand: command_pending_ = true; return EditOutcome::kEditing;
    case KeyCode::kEndOfKeyboard:
    case KeyCode::kEndOfInput: return EditOutcome::kEndOfInput;
    case KeyCode::kFieldExit:
    case KeyCode::kFieldPlus:
    case KeyCode::kFieldMinus:
      blank_from_cursor();
      // Set before forward(), because leave() writes the sign into the record. Field exit keeps
      // the sign the field had.
      if (field().field.data_type == DataType::kSigned && key.code != KeyCode::kFieldExit)
        negative_[current_] = key.code == KeyCode::kFieldMinus;
      return forward();
    case KeyCode::kFieldAdvance:
    case KeyCode::kDown: return forward();
    case KeyCode::kFieldBack:
    case KeyCode::kUp: return backward();
    case KeyCode::kRight:
      // In the last place the key already moves on; a field of length 0 or 1 is left at once.
      if (cursor_ + 1 >= length()) return forward();
      ++cursor_;
      break;
    case KeyCode::kLeft:
      if (cursor_ == 0) return backward();
      --cursor_;
      break;
    case KeyCode::kBackspace:
      if (cursor_ > 0) delete_at(--cursor_);
      break;
    case KeyCode::kDelete:
      if (cursor_ < length()) delete_at(cursor_);
      break;
    case KeyCode::kInsert: insert_ = !insert_; break;
    case KeyCode::kEraseToEnd: blank_from_cursor(); break;
    case KeyCode::kEnd: cursor_ = last_non_blank(bytes(current_), length()) + 1; break;
    case KeyCode::kHelp:
      // Help does not leave the field, so cursor, sign and unfinished bytes stay as they are for
      // redraw().
      if (settings_.special_keys[kSpecialHelp]) return EditOutcome::kHelp;
      break;
    case KeyCode::kHome:
    case KeyCode::kPrintHost:
    case KeyCode::kRollUp:
    case KeyCode::kRollDown:
    case KeyCode::kClear: {
      SpecialKey which = *special_of(key.code);
      if (settings_.special_keys[which]) return special(which);
      if (key.code == KeyCode::kClear) {
        cursor_ = 0;
        blank_from_cursor();
      }
      break;
    }
    case KeyCode::kAttention: break;  // the console's watcher takes it
    case KeyCode::kUnknown: alarm(); break;
  }
  show_cursor();
  return EditOutcome::kEditing;
}

EditOutcome FieldEditor::command_selector(Key key) {
  command_pending_ = false;
  // strchr would also match the terminating zero, hence the test for it first.
  const char* found =
      key.code == KeyCode::kChar && key.ch != '\0' ? std::strchr(kCommandKeySelectors, key.ch) : nullptr;
  if (!found) {
    alarm();
    return EditOutcome::kEditing;
  }
  int number = static_cast<int>(found - kCommandKeySelectors) + 1;
  if (!settings_.command_keys[number - 1]) {
    alarm();
    return EditOutcome::kEditing;
  }
  // Set ahead of finish(), which clears it again when the input is refused.
  command_key_ = number;
  return finish();
}

EditOutcome FieldEditor::special(SpecialKey key) {
  // Without the fill check leave() cannot refuse, so its result is not needed. Required fields are
  // not checked either.
  leave(/*check_fill=*/false);
  special_key_ = key;
  return EditOutcome::kSpecialKey;
}

bool FieldEditor::accepts(char c) const {
  unsigned char u = static_cast<unsigned char>(c);
  switch (fields_[current_].field.data_type) {
    // Compared unsigned, so that bytes from 0x80 up pass even where char is signed.
    case DataType::kPrintable: return u >= 0x20 && u != 0x7F;
    case DataType::kLetters: return c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    case DataType::kAnything: return true;
    case DataType::kNumeric: return (c >= '0' && c <= '9') || std::strchr(" ,.+-", c) != nullptr;
    case DataType::kSigned: return c >= '0' && c <= '9';
  }
  return false;
}

EditOutcome FieldEditor::character(char c) {
  const FormatField& f = field().field;
  if ((f.keying.upper_case || !settings_.lower_case_allowed) && c >= 'a' && c <= 'z')
    c = static_cast<char>(c - 'a' + 'A');
  char* b = bytes(current_);
  // The cursor test comes first: it stops a length 0 field before its last byte is read. Inserting
  // needs a blank last place, since that byte is shifted out.
  if (cursor_ >= f.length || !accepts(c) || (insert_ && b[f.length - 1] != ' ')) {
    alarm();
    show_cursor();
    return EditOutcome::kEditing;
  }
  if (insert_) std::memmove(b + cursor_ + 1, b + cursor_, f.length - cursor_ - 1);
  b[cursor_++] = c;
  paint(current_);
  if (cursor_ == f.length && (f.keying.auto_exit || f.keying.auto_enter)) return forward();
  show_cursor();
  return EditOutcome::kEditing;
}

void FieldEditor::blank_from_cursor() {
  if (cursor_ < length()) std::memset(bytes(current_) + cursor_, ' ', length() - cursor_);
  paint(current_);
}

void FieldEditor::delete_at(int position) {
  char* b = bytes(current_);
  // For "ABCDE" and position 1 this moves "CDE" one place left, and the freed last place is
  // blanked.
  std::memmove(b + position, b + position + 1, length() - position - 1);
  b[length() - 1] = ' ';
  paint(current_);
}

bool FieldEditor::leave(bool check_fill) {
  const FormatField& f = field().field;
  char* b = bytes(current_);
  int last = last_non_blank(b, f.length);
  // A wholly blank field passes, and blanks inside are not noticed: only the last place must be
  // filled. Refusal comes before any change to the field.
  if (check_fill && f.keying.fill_required && last >= 0 && last < f.length - 1) {
    alarm();
    show_cursor();
    return false;
  }
  // Taken before the adjustment, since zero fill would make a blank field look keyed.
  keyed_[current_] = last >= 0;
  if (f.keying.right_adjust != RightAdjust::kNone)
    right_adjust(b, f.length, f.keying.right_adjust == RightAdjust::kZeroFill ? '0' : ' ');
  // The sign goes in last, once right adjustment has put the final digit in place. A blank field
  // that is not negative stays blank.
  if (f.data_type == DataType::kSigned && f.length > 0 && (negative_[current_] || b[f.length - 1] != ' '))
    b[f.length - 1] = signed_last(b[f.length - 1], negative_[current_]);
  paint(current_);
  return true;
}

EditOutcome FieldEditor::forward() {
  bool auto_enter = field().field.keying.auto_enter;
  if (!leave(/*check_fill=*/true)) return EditOutcome::kEditing;
  // So leaving an auto-enter field by tab or field exit ends the input as filling it does.
  if (auto_enter) return finish();
  enter((current_ + 1) % static_cast<int>(fields_.size()));
  return EditOutcome::kEditing;
}

EditOutcome FieldEditor::backward() {
  if (!leave(/*check_fill=*/true)) return EditOutcome::kEditing;
  int count = static_cast<int>(fields_.size());
  // Adding count keeps the index from going negative: from field 0 of 2 it gives 1.
  enter((current_ + count - 1) % count);
  return EditOutcome::kEditing;
}

void FieldEditor::enter(int index) {
  current_ = index;
  cursor_ = 0;
  const FormatField& f = field().field;
  // While the field is keyed its last digit is plain; the sign is kept apart.
  if (f.data_type == DataType::kSigned && f.length > 0)
    bytes(current_)[f.length - 1] = plain_digit(bytes(current_)[f.length - 1]);
  paint(current_);
  show_cursor();
}

EditOutcome FieldEditor::finish() {
  if (!leave(/*check_fill=*/true)) {
    command_key_ = 0;
    return EditOutcome::kEditing;
  }
  bool any_keyed = false;
  for (bool k : keyed_) any_keyed = any_keyed || k;
  // Stands before the required check, so an input with nothing keyed is accepted even when fields
  // are required. The whole record is blanked, places outside the fields included.
  if (settings_.empty_input_blank && !any_keyed) {
    std::memset(record_, ' ', record_length_);
    return EditOutcome::kRecord;
  }
  for (size_t i = 0; i < fields_.size(); ++i) {
    // The first such field in format order gets the cursor. What a field was shown with does not
    // count until it has been visited.
    if (fields_[i].field.keying.entry_required && !keyed_[i]) {
      alarm();
      command_key_ = 0;
      enter(static_cast<int>(i));
      return EditOutcome::kEditing;
    }
  }
  return EditOutcome::kRecord;
}

void FieldEditor::paint(int index) {
  const EditField& e = fields_[index];
  paint_field(screen_, e.cell, e.field, std::string_view(bytes(index), e.field.length), e.attributes, negative_[index]);
}

void FieldEditor::show_cursor() { place_cursor(screen_, fields_[current_].cell + cursor_); }

void FieldEditor::redraw() {
  for (size_t i = 0; i < fields_.size(); ++i) paint(static_cast<int>(i));
  show_cursor();
}

}  // namespace fw
