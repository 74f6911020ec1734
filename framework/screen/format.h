// Screen formats as the screen exchange uses them, whatever the text of the
// format file looked like: a format's settings and its ordered fields.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "framework/cycle/indicators.h"

namespace fw {

// One indicator of a condition, asked to be on or to be off.
struct IndicatorTest {
  uint8_t indicator = 0;  // 1 .. ind::kSnapshotLast
  bool on = true;
  bool operator==(const IndicatorTest&) const = default;
};

// never, always, or when each of a few indicators is on or off as the
// condition asks (all must hold), tested against the indicator snapshot of
// the last write.
struct IndicatorCondition {
  enum Kind : uint8_t { kNever, kAlways, kWhen };
  static constexpr int kMaxTests = 8;
  Kind kind = kNever;
  uint8_t count = 0;
  std::array<IndicatorTest, kMaxTests> tests{};

  static IndicatorCondition never() { return {kNever}; }
  static IndicatorCondition always() { return {kAlways}; }
  static IndicatorCondition when_on(int indicator) { return when({{static_cast<uint8_t>(indicator), true}}); }
  static IndicatorCondition when(std::initializer_list<IndicatorTest> list) {
    IndicatorCondition condition{kWhen};
    for (const IndicatorTest& test : list)
      if (condition.count < kMaxTests) condition.tests[condition.count++] = test;
    return condition;
  }
  bool holds(const Indicators& snapshot) const {
    if (kind != kWhen) return kind == kAlways;
    for (int i = 0; i < count; ++i)
      if (snapshot.on(tests[i].indicator) != tests[i].on) return false;
    return true;
  }
  bool operator==(const IndicatorCondition&) const = default;
};

enum class FieldSource : uint8_t {
  kOutputData,         // the next characters of the output record
  kConstant,           // the text held in the format
  kConstantUnlessMet,  // the text, or output data when the display condition is met
};

// Which characters the operator may key into a field.
enum class DataType : uint8_t {
  kPrintable,  // any printable character
  kLetters,    // letters and blank
  kAnything,   // any byte the keyboard delivers
  kNumeric,    // digits and " ,.+-"
  kSigned,     // digits only; the sign comes from field + / field -
};

enum class RightAdjust : uint8_t { kNone, kZeroFill, kBlankFill };

struct KeyingOptions {
  bool entry_required = false;
  bool fill_required = false;
  bool auto_exit = false;
  bool auto_enter = false;
  bool dup_allowed = false;
  bool upper_case = false;
  RightAdjust right_adjust = RightAdjust::kNone;
  bool operator==(const KeyingOptions&) const = default;
};

struct FieldAttributes {
  IndicatorCondition reverse, underline, high, blink, non_display;
  bool operator==(const FieldAttributes&) const = default;
};

struct FormatField {
  int row = 1;  // relative to the format's start line
  int column = 1;
  int length = 0;
  bool input = false;
  IndicatorCondition display = IndicatorCondition::always();
  FieldSource source = FieldSource::kOutputData;
  std::string constant;  // for the two constant sources, padded to length
  DataType data_type = DataType::kPrintable;
  IndicatorCondition protect = IndicatorCondition::never();
  IndicatorCondition cursor = IndicatorCondition::never();
  FieldAttributes attributes;
  KeyingOptions keying;
  int line = 0;  // line of the format file, for messages
};

// The six special keys, by their place in the allowance set.
enum SpecialKey : uint8_t {
  kSpecialPrintHost,
  kSpecialRollUp,
  kSpecialRollDown,
  kSpecialClear,
  kSpecialHelp,
  kSpecialHome,
  kSpecialKeyCount,
};

constexpr int kCommandKeyCount = ind::kCommandKeyCount;

struct Format {
  std::string name;  // 8 characters, blank-padded
  int start_line = 1;
  // Lines cleared when shown: 0 none, -1 the whole screen, else that many
  // lines from the start line down.
  int lines_to_clear = 0;
  IndicatorCondition alarm = IndicatorCondition::never();
  bool keep_command_keys = false;
  std::array<bool, kCommandKeyCount> command_keys{};
  bool keep_special_keys = false;
  std::array<bool, kSpecialKeyCount> special_keys{};
  bool lower_case_allowed = true;
  bool empty_input_blank = false;
  std::vector<std::string> help;  // lines shown by `help`
  std::vector<FormatField> fields;

  static constexpr int kClearWholeScreen = -1;
};

// The directory of a format file: every format by its 8-character name.
using FormatDirectory = std::map<std::string, Format>;

}  // namespace fw
