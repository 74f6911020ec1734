/*
 * Turns the text of a format file into a directory of formats, one line at a time.
 * parse_format_file cuts the text at newlines and hands each line to a Parser, which splits it
 * into words and lets the first word decide: open a format, close it, add a field or change a
 * setting. The checks on the way throw a Failure, which parse_format_file catches and reports with
 * a line number. A format enters the directory at its "end", and the caller's directory is
 * replaced only once the whole text has passed.
 */
#include "framework/screen/format_parser.h"

#include <charconv>
#include <optional>
#include <vector>

#include "framework/console/screen_buffer.h"

namespace fw {

namespace {

constexpr int kHighestIndicator = ind::kSnapshotLast;
constexpr int kScreenCells = kScreenRows * kScreenColumns;

// One word of a line: its text with quotes removed, and whether (and where)
// a quoted part began, so that text="A B" and "A B" both come out whole.
struct Token {
  std::string text;
  bool quoted = false;
};

struct Failure {
  std::string message;
  // Zero stands for the line being read; finish() sets it, because a missing "end" shows only when
  // the text is over.
  int line = 0;  // when the error belongs to another line than the current one
};

// Splits a line into words; "#" outside quotes starts a comment, "" inside
// quotes is one quote character.
std::vector<Token> tokenize(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    // A carriage return counts as a blank, so lines that end in one before the newline read like
    // any others.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // Tested only where a word begins, so A#1 stays one word.
    if (c == '#') break;
    Token token;
    // A word ends at a blank outside quotes; quoted and unquoted parts run together, so text="A B"
    // becomes the one word text=A B.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      if (line[i] != '"') {
        token.text += line[i++];
        continue;
      }
      token.quoted = true;
      ++i;
      for (;;) {
        if (i >= line.size()) throw Failure{"a quoted text is not closed"};
        if (line[i] == '"') {
          // A doubled quote is looked for before a closing one: "A""B" gives A"B, while "" on its
          // own opens and closes an empty text.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            token.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        token.text += line[i++];
      }
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

int number(const std::string& text, int low, int high, const char* what) {
  int value = 0;
  // from_chars takes no leading blank or plus sign and stops at the first character that does not
  // fit, hence the test that it reached the end: 5x is refused, not read as 5. A value too big for
  // an int fails through ec with the same message.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    throw Failure{std::string(what) + " must be a number, not \"" + text + "\""};
  if (value < low || value > high)
    throw Failure{std::string(what) + " " + text + " is not between " + std::to_string(low) + " and " +
                  std::to_string(high)};
  return value;
}

// "never", "always", or indicators separated by commas, each as its number
// (to be on) or "N" and its number (to be off): all of them must hold.
IndicatorCondition condition(const std::string& text, const char* what) {
  if (text == "never") return IndicatorCondition::never();
  if (text == "always") return IndicatorCondition::always();
  // holds() would be true for a list without tests, but the loop adds at least one before it
  // returns. For 77,N27 it stores 77 to be on, moves start to 3, stores 27 to be off and returns
  // with a count of 2.
  IndicatorCondition result = IndicatorCondition::when({});
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    IndicatorTest test;
    // Only a capital N negates; n27 keeps its letter and fails as a number, as does the empty item
    // left by a lone N or a trailing comma.
    if (!item.empty() && item[0] == 'N') {
      test.on = false;
      item.erase(0, 1);
    }
    // Checked before the store, so a ninth item is refused rather than written past the end of
    // tests.
    if (result.count == IndicatorCondition::kMaxTests)
      throw Failure{std::string(what) + " names more than " + std::to_string(IndicatorCondition::kMaxTests) +
                    " indicators"};
    test.indicator = static_cast<uint8_t>(number(item, 1, kHighestIndicator, what));
    result.tests[result.count++] = test;
    if (comma == std::string::npos) return result;
    start = comma + 1;
  }
}

void expect_count(const std::vector<Token>& tokens, size_t count) {
  if (tokens.size() != count)
    throw Failure{"\"" + tokens[0].text + "\" takes " + std::to_string(count - 1) + " value" + (count == 2 ? "" : "s")};
}

// ---- Format settings.

void command_keys(const std::vector<Token>& tokens, Format& format) {
  if (tokens.size() < 2) throw Failure{"command-keys needs none, all, keep or key numbers"};
  // Each such line starts from nothing, so a later one replaces an earlier one instead of adding
  // to it.
  format.command_keys.fill(false);
  format.keep_command_keys = false;
  if (tokens.size() == 2 && tokens[1].text == "none") return;
  if (tokens.size() == 2 && tokens[1].text == "keep") {
    format.keep_command_keys = true;
    return;
  }
  if (tokens.size() == 2 && tokens[1].text == "all") {
    format.command_keys.fill(true);
    return;
  }
  // Key numbers start at 1 and the array at 0: "1 3 26" sets elements 0, 2 and 25. The words none,
  // keep and all count only when alone and fail as numbers here.
  for (size_t i = 1; i < tokens.size(); ++i)
    format.command_keys[number(tokens[i].text, 1, kCommandKeyCount, "command key") - 1] = true;
}

std::optional<SpecialKey> special_key_named(const std::string& name) {
  // The place in this list is cast to a SpecialKey, so the order must follow the enum: roll-up at
  // 1 is kSpecialRollUp.
  static constexpr const char* kNames[kSpecialKeyCount] = {"print-host", "roll-up", "roll-down",
                                                           "clear",      "help",    "home"};
  for (int i = 0; i < kSpecialKeyCount; ++i)
    if (name == kNames[i]) return static_cast<SpecialKey>(i);
  return std::nullopt;
}

void special_keys(const std::vector<Token>& tokens, Format& format) {
  if (tokens.size() < 2) throw Failure{"special-keys needs none, keep or key names"};
  format.special_keys.fill(false);
  format.keep_special_keys = false;
  if (tokens.size() == 2 && tokens[1].text == "none") return;
  if (tokens.size() == 2 && tokens[1].text == "keep") {
    format.keep_special_keys = true;
    return;
  }
  for (size_t i = 1; i < tokens.size(); ++i) {
    std::optional<SpecialKey> key = special_key_named(tokens[i].text);
    if (!key) throw Failure{"unknown special key \"" + tokens[i].text + "\""};
    format.special_keys[*key] = true;
  }
}

// A format setting line; false when the first word names none.
bool setting(const std::vector<Token>& tokens, Format& format) {
  const std::string& word = tokens[0].text;
  if (word == "start-line") {
    expect_count(tokens, 2);
    format.start_line = number(tokens[1].text, 1, kScreenRows, "start-line");
  } else if (word == "clear") {
    expect_count(tokens, 2);
    const std::string& value = tokens[1].text;
    format.lines_to_clear = value == "none"  ? 0
                            : value == "all" ? Format::kClearWholeScreen
                                             : number(value, 1, kScreenRows, "clear");
  } else if (word == "alarm") {
    expect_count(tokens, 2);
    format.alarm = condition(tokens[1].text, "alarm indicator");
  } else if (word == "command-keys") {
    command_keys(tokens, format);
  } else if (word == "special-keys") {
    special_keys(tokens, format);
  } else if (word == "lower-case") {
    expect_count(tokens, 2);
    if (tokens[1].text != "allowed" && tokens[1].text != "converted")
      throw Failure{"lower-case is allowed or converted"};
    format.lower_case_allowed = tokens[1].text == "allowed";
  } else if (word == "empty-input") {
    expect_count(tokens, 2);
    if (tokens[1].text != "blank" && tokens[1].text != "kept") throw Failure{"empty-input is blank or kept"};
    format.empty_input_blank = tokens[1].text == "blank";
  } else if (word == "help") {
    expect_count(tokens, 2);
    format.help.push_back(tokens[1].text);
  } else {
    return false;
  }
  return true;
}

// ---- Field lines.

struct Option {
  std::string name;
  std::optional<std::string> value;  // after "="
};

Option split_option(const Token& token) {
  // Split at the first = only, so a text may hold more of them. A word with no = has no value at
  // all and may mean always, unlike reverse=, whose empty value goes to condition() and is
  // refused.
  size_t equals = token.text.find('=');
  if (equals == std::string::npos) return {token.text, std::nullopt};
  return {token.text.substr(0, equals), token.text.substr(equals + 1)};
}

IndicatorCondition condition_option(const Option& option) {
  return option.value ? condition(*option.value, option.name.c_str()) : IndicatorCondition::always();
}

DataType data_type_named(const std::string& name) {
  if (name == "printable") return DataType::kPrintable;
  if (name == "letters") return DataType::kLetters;
  if (name == "any") return DataType::kAnything;
  if (name == "numeric") return DataType::kNumeric;
  if (name == "signed") return DataType::kSigned;
  throw Failure{"unknown type \"" + name + "\""};
}

// The two right-adjust words share one member, so the later of them wins. The flag is set before
// the caller checks for an input field; a refusal discards the whole field.
bool flag_option(const std::string& name, KeyingOptions& keying) {
  if (name == "required")
    keying.entry_required = true;
  else if (name == "fill-required")
    keying.fill_required = true;
  else if (name == "auto-exit")
    keying.auto_exit = true;
  else if (name == "auto-enter")
    keying.auto_enter = true;
  else if (name == "dup")
    keying.dup_allowed = true;
  else if (name == "upper")
    keying.upper_case = true;
  else if (name == "right-zero")
    keying.right_adjust = RightAdjust::kZeroFill;
  else if (name == "right-blank")
    keying.right_adjust = RightAdjust::kBlankFill;
  else
    return false;
  return true;
}

bool attribute_option(const Option& option, FieldAttributes& attributes) {
  IndicatorCondition* target = option.name == "reverse"     ? &attributes.reverse
                               : option.name == "underline" ? &attributes.underline
                               : option.name == "high"      ? &attributes.high
                               : option.name == "blink"     ? &attributes.blink
                               : option.name == "hidden"    ? &attributes.non_display
                                                            : nullptr;
  if (!target) return false;
  *target = condition_option(option);
  return true;
}

void field_option(const Token& token, FormatField& field) {
  Option option = split_option(token);
  const bool keying_only = !field.input;
  if (option.name == "text" || option.name == "text-unless") {
    if (!option.value) throw Failure{option.name + " needs =\"...\""};
    field.source = option.name == "text" ? FieldSource::kConstant : FieldSource::kConstantUnlessMet;
    field.constant = *option.value;
  } else if (option.name == "show") {
    if (!option.value) throw Failure{"show needs =never, =always or =indicator"};
    field.display = condition(*option.value, "show");
  } else if (option.name == "type") {
    if (!option.value) throw Failure{"type needs a value"};
    field.data_type = data_type_named(*option.value);
  } else if (attribute_option(option, field.attributes)) {
  } else if (option.name == "protect" || option.name == "cursor") {
    if (keying_only) throw Failure{option.name + " applies to input fields only"};
    (option.name == "protect" ? field.protect : field.cursor) = condition_option(option);
  } else if (!option.value && flag_option(option.name, field.keying)) {
    if (keying_only) throw Failure{option.name + " applies to input fields only"};
  } else {
    throw Failure{"unknown field option \"" + token.text + "\""};
  }
}

// The field's place must lie on the screen; it may run on into later rows.
void check_place(const FormatField& field, const Format& format) {
  int screen_row = format.start_line + field.row - 1;
  if (screen_row > kScreenRows)
    throw Failure{"row " + std::to_string(field.row) + " lies below the screen with start-line " +
                  std::to_string(format.start_line)};
  // Cells count from 0. Screen row 25, column 80 is cell 24 * 80 + 79 = 1999, so a length of 1
  // just fits in the 2000 cells and 2 does not.
  int first_cell = (screen_row - 1) * kScreenColumns + field.column - 1;
  if (first_cell + field.length > kScreenCells) throw Failure{"the field runs past the end of the screen"};
}

// "input ROW COL LEN options", "output ROW COL LEN options" or the caption
// shorthand "text ROW COL \"TEXT\" options".
FormatField field_line(const std::vector<Token>& tokens, const Format& format, int line) {
  const std::string& kind = tokens[0].text;
  if (tokens.size() < 4) throw Failure{kind + " needs a row, a column and a " + (kind == "text" ? "text" : "length")};
  FormatField field;
  field.line = line;
  field.input = kind == "input";
  field.row = number(tokens[1].text, 1, kScreenRows, "row");
  field.column = number(tokens[2].text, 1, kScreenColumns, "column");
  if (kind == "text") {
    if (!tokens[3].quoted) throw Failure{"text needs its text in quotes"};
    field.source = FieldSource::kConstant;
    field.constant = tokens[3].text;
    field.length = static_cast<int>(field.constant.size());
  } else {
    field.length = number(tokens[3].text, 0, kScreenCells, "length");
  }
  for (size_t i = 4; i < tokens.size(); ++i) field_option(tokens[i], field);
  // Waits until the options are read, since text= and text-unless= among them set the source. The
  // length test comes first because resize would silently cut a longer text; a shorter one is
  // padded, so NONE in a length of 40 gains 36 blanks.
  if (field.source != FieldSource::kOutputData) {
    if (static_cast<int>(field.constant.size()) > field.length)
      throw Failure{"the text is longer than the field's length " + std::to_string(field.length)};
    field.constant.resize(field.length, ' ');
  }
  check_place(field, format);
  return field;
}

// Keeps the format being read in current_, which is empty outside a "format" and "end" pair. The
// directory is borrowed and must outlive the parser.
class Parser {
 public:
  explicit Parser(FormatDirectory* directory) : directory_(directory) {}

  void line(std::string_view text, int number) {
    line_ = number;
    std::vector<Token> tokens = tokenize(text);
    if (tokens.empty()) return;
    const std::string& word = tokens[0].text;
    if (word == "format") return begin_format(tokens);
    if (!current_) throw Failure{"\"" + word + "\" outside a format (a format begins with \"format NAME\")"};
    if (word == "end") {
      expect_count(tokens, 1);
      return end_format();
    }
    if (word == "input" || word == "output" || word == "text") {
      current_->fields.push_back(field_line(tokens, *current_, number));
      return;
    }
    // The fields read so far were checked against the old start line, so changing it now could
    // move them off the screen.
    if (!current_->fields.empty() && setting_names(word))
      throw Failure{"\"" + word + "\" must come before the format's fields"};
    if (!setting(tokens, *current_)) throw Failure{"unknown word \"" + word + "\""};
  }

  void finish() {
    if (current_) throw Failure{"format " + trimmed(current_->name) + " has no \"end\"", begun_at_};
  }

 private:
  static bool setting_names(const std::string& word) {
    return word == "start-line";  // fields are placed from it
  }
  static std::string trimmed(const std::string& name) { return name.substr(0, name.find_last_not_of(' ') + 1); }

  void begin_format(const std::vector<Token>& tokens) {
    if (current_) throw Failure{"format " + trimmed(current_->name) + " has no \"end\" before the next format"};
    expect_count(tokens, 2);
    const std::string& name = tokens[1].text;
    // Has to precede format_key, which would silently cut a longer name to 8 characters.
    if (name.empty() || name.size() > 8) throw Failure{"a format name has 1 to 8 characters"};
    std::string key = format_key(name);
    // Compared in padded form, so A and "A " are the same format. The error carries the line of
    // the second opening.
    if (directory_->count(key)) throw Failure{"format " + name + " is defined twice"};
    current_ = Format{};
    current_->name = key;
    begun_at_ = line_;
  }

  void end_format() {
    std::string key = current_->name;
    (*directory_)[key] = std::move(*current_);
    // Moving from the format leaves the optional filled; without the reset the next "format" line
    // would be refused for want of an "end".
    current_.reset();
  }

  FormatDirectory* directory_;
  std::optional<Format> current_;
  int line_ = 0;
  int begun_at_ = 0;
};

}  // namespace

std::string format_key(std::string_view name) {
  std::string key(name.substr(0, 8));
  key.resize(8, ' ');
  return key;
}

bool parse_format_file(std::string_view text, FormatDirectory* directory, FormatParseError* error) {
  // Filled in place of the caller's directory, which stays as it was on any failure.
  FormatDirectory parsed;
  Parser parser(&parsed);
  int line_number = 0;
  size_t start = 0;
  try {
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      // The last line may lack its newline: end then becomes the text's size, and start, one past
      // it, ends the loop. Empty text has no lines and succeeds with an empty directory.
      if (end == std::string_view::npos) end = text.size();
      ++line_number;
      parser.line(text.substr(start, end - start), line_number);
      start = end + 1;
    }
    parser.finish();
  } catch (const Failure& failure) {
    *error = FormatParseError{failure.line ? failure.line : line_number, failure.message};
    return false;
  }
  *directory = std::move(parsed);
  return true;
}

}  // namespace fw
