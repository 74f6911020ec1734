/*
 * Runs the field editor on scripted key bytes and checks the record, outcome, alarms and screen
 * that result. edit() parses a small format, lays its input fields end to end over a record and
 * feeds keys until the editor ends the input or the script runs out. The table covers single keys
 * and field options under default settings; the tests after it change the settings or look at
 * state the table does not compare. Two of them build the editor by hand, to read from an empty
 * console or to watch the insert mode between keys.
 */
#include "framework/screen/field_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/console/scripted_console.h"
#include "framework/screen/format_parser.h"
#include "framework/screen/screen_layout.h"

namespace fw {
namespace {

// Key bytes as a pipe carries them.
constexpr char kCmd[] = "\x01";
// Key sequences are joined to text through std::string, because a hex escape takes in every hex
// digit after it: "\x05a" in one literal is the single character 0x5a.
constexpr char kEokbd[] = "\x04";
constexpr char kFieldExit[] = "\x05";
constexpr char kBackspace[] = "\x08";
constexpr char kTab[] = "\t";
constexpr char kBackTab[] = "\x1b[Z";
constexpr char kEnter[] = "\r";
constexpr char kEraseToEnd[] = "\x0b";
constexpr char kClear[] = "\x0c";
constexpr char kFieldMinus[] = "\x0e";
constexpr char kFieldPlus[] = "\x10";
constexpr char kInsert[] = "\x1b[2~";
constexpr char kDelete[] = "\x1b[3~";
constexpr char kRight[] = "\x1b[C";
constexpr char kLeft[] = "\x1b[D";
constexpr char kEnd[] = "\x1b[F";
constexpr char kHome[] = "\x1b[H";
constexpr char kRollUp[] = "\x1b[6~";
constexpr char kHelp[] = "\x1bOQ";

// What is left after the last key fed. An outcome of kEditing means the script ran out while the
// read was still open, which is how the tests recognise refused input.
struct Edited {
  std::string record;
  EditOutcome outcome = EditOutcome::kEditing;
  int alarms = 0;
  int command_key = 0;
  int field = 0;
  ScreenBuffer screen;
};

// Every input field of the format is keyed, laid out from record position 1
// as a read lays them out; keys are fed until the editor stops editing.
Edited edit(const std::string& fields, std::string record, const std::string& keys,
            const EditorSettings& settings = {}) {
  // The caller passes only the field lines; the format's first and last lines are put around them
  // here. A field line that does not parse fails the test with the parser's message.
  FormatDirectory directory;
  FormatParseError error;
  EXPECT_TRUE(parse_format_file("format F\n" + fields + "end\n", &directory, &error)) << error.message;
  // The directory is looked up by the name filled up with blanks, not by the bare "F".
  const Format& format = directory["F       "];
  std::vector<EditField> list;
  int offset = 0;
  for (const FormatField& f : format.fields) {
    if (!f.input) continue;
    list.push_back(EditField{f, field_cell(format, f), offset, 0});
    // Only input fields take room in the record, so lengths 5 and 3 get offsets 0 and 5 and need a
    // record of at least 8 bytes. Record bytes beyond the last field belong to no field, which the
    // empty input tests make use of.
    offset += f.length;
  }
  Edited result;
  ScriptedConsole typed(keys);
  // The editor works on this function's own copy of the record through a raw pointer. The string
  // must not be resized while the editor lives, and its content is copied to the result after the
  // last key.
  FieldEditor editor(list, 0, settings, record.data(), static_cast<int>(record.size()), result.screen);
  // The keys_left() test keeps an exhausted script apart from an ended input: reading on would
  // deliver kEndOfInput and hide that the editor was still editing. Keys after the one that ends
  // the input are not read.
  while (result.outcome == EditOutcome::kEditing && typed.keys_left() > 0)
    result.outcome = editor.press(typed.read_key());
  result.record = record;
  result.alarms = editor.alarms();
  result.command_key = editor.command_key();
  result.field = editor.current_field();
  return result;
}

// One row of the table. The record must be as long as the input fields together, since the editor
// writes into it by offset. Rows name an outcome only when it is not a finished record.
struct KeyingCase {
  const char* name;
  const char* fields;
  const char* record;
  std::string keys;
  const char* expected;
  int alarms;
  EditOutcome outcome = EditOutcome::kRecord;
};

// Two rows worth following. In backspace_delete_erase two rights put the cursor at 2, backspace
// makes "ACDE " with the cursor at 1, delete makes "ADE  " and erase leaves "A    ". In
// signed_minus_in_the_last_zone field minus right-adjusts "12 " to "012" and stores "01K"; the
// only field is then entered again, which makes it "012", and Enter puts the K back because the
// sign was kept.
class Keying : public testing::TestWithParam<KeyingCase> {};

// Runs with default settings: no command or special key is allowed, lower case is, and the empty
// input rule is off. That is why clear, home and help show their fallback behaviour in the table.
TEST_P(Keying, GivesTheRecord) {
  const KeyingCase& c = GetParam();
  Edited e = edit(c.fields, c.record, c.keys);
  EXPECT_EQ(e.record, c.expected);
  EXPECT_EQ(e.alarms, c.alarms);
  EXPECT_EQ(e.outcome, c.outcome);
}

// One field of five places, for rows that stay within a field. kTwo adds a field of three, so its
// records have eight characters and the second field starts at the sixth.
const char* kOne = "input 1 1 5\n";
const char* kTwo = "input 1 1 5\ninput 2 1 3\n";

// Found by the test library through the parameter's namespace; a failing row is then shown by its
// name and not as raw bytes.
void PrintTo(const KeyingCase& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Keying,
    testing::Values(
        KeyingCase{"overwrite_is_the_start_mode", kOne, "ABCDE", std::string("xy") + kEnter, "xyCDE", 0},
        KeyingCase{"insert_shifts_right", kOne, "ABCD ", std::string(kInsert) + "x" + kEnter, "xABCD", 0},
        KeyingCase{"insert_into_a_full_field_alarms", kOne, "ABCDE", std::string(kInsert) + "x" + kEnter, "ABCDE", 1},
        KeyingCase{"typing_past_the_end_alarms", kOne, "     ", std::string("abcdef") + kEnter, "abcde", 1},
        KeyingCase{"backspace_delete_erase", kOne, "ABCDE",
                   std::string(kRight) + kRight + kBackspace + kDelete + kEraseToEnd + kEnter, "A    ", 0},
        KeyingCase{"end_goes_after_the_last_character", kOne, "AB   ", std::string(kEnd) + "C" + kEnter, "ABC  ", 0},
        KeyingCase{"field_exit_blanks_the_rest", kTwo, "ABCDEXYZ", std::string("q") + kFieldExit + "r" + kEnter,
                   "q    rYZ", 0},
        KeyingCase{"erase_to_end_stays_in_the_field", kTwo, "ABCDEXYZ", std::string(kEraseToEnd) + "q" + kEnter,
                   "q    XYZ", 0},
        KeyingCase{"auto_exit_moves_on_when_full", "input 1 1 2 auto-exit\ninput 2 1 3\n", "     ",
                   std::string("abc") + kEnter, "abc  ", 0},
        KeyingCase{"auto_enter_finishes_when_full", "input 1 1 2 auto-enter\ninput 2 1 3\n", "     ", "ab",
                   "ab   ", 0},
        KeyingCase{"auto_enter_finishes_on_tab", "input 1 1 2 auto-enter\ninput 2 1 3\n", "     ",
                   std::string("a") + kTab, "a    ", 0},
        KeyingCase{"right_zero_fill", "input 1 1 5 right-zero\n", "     ", std::string("12") + kTab + kEnter,
                   "00012", 0},
        KeyingCase{"right_blank_fill", "input 1 1 9 type=numeric right-blank\n", "         ",
                   std::string("512") + kEnter, "      512", 0},
        KeyingCase{"right_adjust_drops_leading_blanks", "input 1 1 5 right-zero\n", " 12  ", kEnter, "00012", 0},
        KeyingCase{"signed_minus_in_the_last_zone", "input 1 1 3 type=signed right-zero\n", "   ",
                   std::string("12") + kFieldMinus + kEnter, "01K", 0},
        KeyingCase{"signed_plus_after_minus", "input 1 1 3 type=signed right-zero\n", "01K",
                   std::string(kEnd) + kFieldPlus + kEnter, "012", 0},
        KeyingCase{"signed_plus_after_minus_in_one_read", "input 1 1 3 type=signed right-zero\ninput 2 1 1\n", "    ",
                   std::string("12") + kFieldMinus + kBackTab + kEnd + kFieldPlus + kEnter, "012 ", 0},
        KeyingCase{"signed_zero_negative", "input 1 1 2 type=signed right-zero\n", "  ",
                   std::string(kFieldMinus) + kEnter, "0}", 0},
        KeyingCase{"signed_takes_digits_only", "input 1 1 3 type=signed\n", "   ", std::string("1-a2") + kEnter,
                   "12 ", 2},
        KeyingCase{"numeric_takes_digits_and_punctuation", "input 1 1 6 type=numeric\n", "      ",
                   std::string("1,2.-x") + kEnter, "1,2.- ", 1},
        KeyingCase{"letters_take_letters_and_blank", "input 1 1 4 type=letters\n", "    ",
                   std::string("a 1B") + kEnter, "a B ", 1},
        KeyingCase{"printable_refuses_nothing_printable", kOne, "     ", std::string("~ !\"#") + kEnter, "~ !\"#", 0},
        KeyingCase{"upper_case_option", "input 1 1 3 upper\n", "   ", std::string("aB1") + kEnter, "AB1", 0},
        KeyingCase{"fill_required_refuses_a_partial_field", "input 1 1 3 fill-required\ninput 2 1 1\n", "    ",
                   std::string("ab") + kTab + "c" + kTab + "d" + kEnter, "abcd", 1},
        KeyingCase{"fill_required_accepts_blank", "input 1 1 3 fill-required\ninput 2 1 1\n", "    ",
                   std::string(kTab) + "d" + kEnter, "   d", 0},
        KeyingCase{"tab_wraps_to_the_first_field", kTwo, "        ", std::string(kTab) + kTab + "a" + kEnter,
                   "a       ", 0},
        KeyingCase{"back_tab_wraps_to_the_last_field", kTwo, "        ", std::string(kBackTab) + "z" + kEnter,
                   "     z  ", 0},
        KeyingCase{"left_at_the_start_goes_back", kTwo, "        ", std::string(kTab) + kLeft + "a" + kEnter,
                   "a       ", 0},
        KeyingCase{"right_at_the_end_goes_on", kTwo, "        ",
                   std::string(kRight) + kRight + kRight + kRight + kRight + "z" + kEnter, "     z  ", 0},
        KeyingCase{"right_in_a_one_place_field_goes_on", "input 1 1 1\ninput 2 1 3\n", "    ",
                   std::string(kRight) + "z" + kEnter, " z  ", 0},
        KeyingCase{"clear_not_allowed_blanks_the_field", kTwo, "ABCDEXYZ", std::string(kRight) + kClear + "q" + kEnter,
                   "q    XYZ", 0},
        KeyingCase{"home_not_allowed_does_nothing", kOne, "ABCDE", std::string(kRight) + kHome + "q" + kEnter, "AqCDE",
                   0},
        KeyingCase{"help_not_allowed_does_nothing", kOne, "ABCDE", std::string(kHelp) + "q" + kEnter, "qBCDE", 0},
        KeyingCase{"command_key_not_allowed_only_alarms", kOne, "ABCDE", std::string(kCmd) + "3" + "q" + kEnter,
                   "qBCDE", 1},
        KeyingCase{"cmd_with_no_selector_alarms", kOne, "ABCDE", std::string(kCmd) + "a" + "q" + kEnter, "qBCDE", 1},
        KeyingCase{"unknown_key_alarms", kOne, "ABCDE", std::string("\x1b[99~") + kEnter, "ABCDE", 1},
        KeyingCase{"eokbd_ends_the_input", kOne, "ABCDE", std::string("q") + kEokbd, "qBCDE", 0,
                   EditOutcome::kEndOfInput},
        KeyingCase{"length_zero_field_finishes", "input 24 79 0\n", "", std::string("x") + kEnter, "", 1}),
    [](const testing::TestParamInfo<KeyingCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(FieldEditor, EndOfStandardInputIsEndOfInput) {
  ScriptedConsole none;
  // An empty script gives end of input on every read, so the second read below delivers it again
  // to the editor.
  EXPECT_EQ(none.read_key().code, KeyCode::kEndOfInput);
  std::string record = "ABCDE";
  ScreenBuffer screen;
  FormatField field;
  field.input = true;
  field.length = 5;
  // The field is built by hand at cell 0 and offset 0, with default settings, so no format text is
  // involved.
  FieldEditor editor({EditField{field, 0, 0, 0}}, 0, {}, record.data(), 5, screen);
  EXPECT_EQ(editor.press(none.read_key()), EditOutcome::kEndOfInput);
}

TEST(FieldEditor, EntryRequiredSendsTheCursorBackWithTheAlarm) {
  const char* fields = "input 1 1 3\ninput 2 1 3 required\ninput 3 1 3 required\n";
  // Enter leaves the first field as keyed, then finds the second required and not keyed: one
  // alarm, and the cursor goes to index 1. The third is not reported in the same pass.
  Edited refused = edit(fields, "         ", std::string("abc") + kEnter);
  EXPECT_EQ(refused.outcome, EditOutcome::kEditing);
  EXPECT_EQ(refused.alarms, 1);
  EXPECT_EQ(refused.field, 1);

  // The first Enter is refused and moves the cursor to the second field, so "b" lands there
  // without a tab. The first field stays blank, which is allowed as it is not required.
  Edited accepted = edit(fields, "         ", std::string(kEnter) + "b" + kTab + "c" + kEnter);
  EXPECT_EQ(accepted.outcome, EditOutcome::kRecord);
  EXPECT_EQ(accepted.record, "   b  c  ");
  EXPECT_EQ(accepted.alarms, 1);
}

TEST(FieldEditor, RequiredFieldShownFilledCountsOnlyWhenVisited) {
  const char* fields = "input 1 1 3\ninput 2 1 3 required\n";
  // The second field shows XYZ but was never left, so it does not count as keyed. In the next line
  // the tab enters it and Enter leaves it, and the same content is then enough.
  EXPECT_EQ(edit(fields, "   XYZ", kEnter).outcome, EditOutcome::kEditing);
  EXPECT_EQ(edit(fields, "   XYZ", std::string(kTab) + kEnter).outcome, EditOutcome::kRecord);
}

TEST(FieldEditor, EmptyInputRuleBlanksTheWholeRecord) {
  EditorSettings settings;
  settings.empty_input_blank = true;
  const char* fields = "input 1 1 3 required\ninput 2 1 3\n";
  // The fields cover six of the seven bytes. The trailing 1 lies outside them and shows that the
  // rule blanks the record as a whole, where the required first field would otherwise have kept
  // the input open.
  Edited empty = edit(fields, "   XYZ1", kEnter, settings);
  EXPECT_EQ(empty.outcome, EditOutcome::kRecord);
  EXPECT_EQ(empty.record, "       ");
  // A visited field that holds a character counts as keyed.
  Edited keyed = edit(fields, "   XYZ1", std::string("a") + kTab + kEnter, settings);
  EXPECT_EQ(keyed.record, "a  XYZ1");
  // Without the rule the required field keeps the input open.
  EXPECT_EQ(edit(fields, "   XYZ1", kEnter).outcome, EditOutcome::kEditing);
}

// Keyed, then taken back to blanks before the field is left: not keyed.
TEST(FieldEditor, AFieldBlankAgainWhenLeftDoesNotCountAsKeyed) {
  EditorSettings settings;
  settings.empty_input_blank = true;
  const char* fields = "input 1 1 3\ninput 2 1 3\n";
  // Backspace makes the first field blank again before Enter leaves it, and the second is never
  // visited. Nothing counts as keyed, so XYZ and the 1 are blanked as well.
  Edited undone = edit(fields, "   XYZ1", std::string("a") + kBackspace + kEnter, settings);
  EXPECT_EQ(undone.outcome, EditOutcome::kRecord);
  EXPECT_EQ(undone.record, "       ");
  // Field exit blanks what was keyed; the blank second field visited after it counts no more.
  Edited exited = edit(fields, "      1", std::string("a") + kLeft + kFieldExit + kEnter, settings);
  // After "a" the left key puts the cursor back on it, and field exit blanks from there. With "ab"
  // in the last check the cursor stands on the b, so the a survives and the record is kept.
  EXPECT_EQ(exited.record, "       ");
  // The same keys with a character left behind: keyed.
  EXPECT_EQ(edit(fields, "      1", std::string("ab") + kLeft + kFieldExit + kEnter, settings).record, "a     1");
}

TEST(FieldEditor, CommandKeysByTheirSelectors) {
  EditorSettings settings;
  settings.command_keys[0] = true;   // cmd1: "1"
  // The last selector, so this also checks that the far end of the selector string maps to 25 and
  // to index 24.
  settings.command_keys[24] = true;  // cmd25: "|"
  // A command key ends the input as Enter does, so what was keyed before it is in the record.
  Edited first = edit(kOne, "     ", std::string("a") + kCmd + "1", settings);
  EXPECT_EQ(first.outcome, EditOutcome::kRecord);
  EXPECT_EQ(first.command_key, 1);
  EXPECT_EQ(first.record, "a    ");
  Edited last = edit(kOne, "     ", std::string(kCmd) + "|", settings);
  EXPECT_EQ(last.command_key, 25);
  // A known selector whose key is not allowed: one alarm, and the read goes on.
  Edited refused = edit(kOne, "     ", std::string(kCmd) + "2", settings);
  EXPECT_EQ(refused.outcome, EditOutcome::kEditing);
  EXPECT_EQ(refused.alarms, 1);
}

TEST(FieldEditor, CommandKeyRefusedByEntryRequiredIsForgotten) {
  EditorSettings settings;
  settings.command_keys[2] = true;
  // The key itself is allowed and its number is set before the required check refuses the input.
  // It has to be 0 again, or a later plain Enter would report command key 3.
  Edited e = edit("input 1 1 3 required\n", "   ", std::string(kCmd) + "3", settings);
  EXPECT_EQ(e.outcome, EditOutcome::kEditing);
  EXPECT_EQ(e.command_key, 0);
}

TEST(FieldEditor, AllowedSpecialKeysEndTheInput) {
  EditorSettings settings;
  settings.special_keys[kSpecialRollUp] = true;
  settings.special_keys[kSpecialHelp] = true;
  settings.special_keys[kSpecialHome] = true;
  // Roll up and home end the read under the same outcome; the editor tells them apart by
  // special_key(), which edit() does not return. Help has an outcome of its own, since editing can
  // go on after it.
  EXPECT_EQ(edit(kOne, "     ", kRollUp, settings).outcome, EditOutcome::kSpecialKey);
  EXPECT_EQ(edit(kOne, "     ", kHome, settings).outcome, EditOutcome::kSpecialKey);
  EXPECT_EQ(edit(kOne, "     ", kHelp, settings).outcome, EditOutcome::kHelp);
  // A special key leaves the field as any other exit does.
  Edited adjusted = edit("input 1 1 4 right-zero\n", "    ", std::string("7") + kRollUp, settings);
  EXPECT_EQ(adjusted.record, "0007");
}

TEST(FieldEditor, LowerCaseConvertedByTheFormat) {
  EditorSettings settings;
  // The format line has no upper option here, so the conversion comes from the setting alone.
  settings.lower_case_allowed = false;
  EXPECT_EQ(edit(kOne, "     ", std::string("ab") + kEnter, settings).record, "AB   ");
}

TEST(FieldEditor, ScreenShowsKeyedCharactersAndTheCursor) {
  // Field minus wraps round to the only field and enters it again. Its bytes are then the plain
  // "012", so the minus on the screen can come only from the sign kept apart.
  Edited e = edit("input 3 10 3 type=signed right-zero\n", "   ", std::string("12") + kFieldMinus);
  EXPECT_EQ(row_text(e.screen, 3).substr(9, 4), "012-");
  EXPECT_EQ(e.screen.cursor_row, 3);
  // Column 10 is the field's first place, as entering puts the cursor there. Columns count from 1,
  // hence the 9 in substr() above.
  EXPECT_EQ(e.screen.cursor_column, 10);

  Edited typing = edit("input 3 10 3\n", "   ", "ab");
  EXPECT_EQ(row_text(typing.screen, 3).substr(9, 3), "ab ");
  // Two characters keyed from column 10 leave the cursor at 12, on the place still free.
  EXPECT_EQ(typing.screen.cursor_column, 12);
}

TEST(FieldEditor, InsertModeSwitches) {
  std::string record = "AB   ";
  ScreenBuffer screen;
  FormatField field;
  field.input = true;
  field.length = 5;
  // Built directly because edit() returns no insert mode and gives no chance to look between two
  // keys.
  FieldEditor editor({EditField{field, 0, 0, 0}}, 0, {}, record.data(), 5, screen);
  EXPECT_FALSE(editor.insert_mode());
  editor.press(Key{KeyCode::kInsert});
  EXPECT_TRUE(editor.insert_mode());
  editor.press(Key::Char('x'));
  // The insert moves "AB" one place right and drops only the blank at the end. The string shows it
  // at once, without leaving the field, as the editor writes straight into it.
  EXPECT_EQ(record, "xAB  ");
}

}  // namespace
}  // namespace fw
