/*
 * Checks the format parser through parse_format_file, on short texts written in the tests.
 * Accepted texts are looked up in the directory by their padded 8-character names and compared
 * member by member, including the defaults and how a parsed condition answers different sets of
 * indicators. Refused texts come from a table that gives the expected line and part of the message
 * for each. Success is asserted before the lookups, because they throw when the format is not
 * there.
 */
#include "framework/screen/format_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw {
namespace {

TEST(FormatParser, ReadsSettingsAndFieldsInOrder) {
  const char* text = R"(# a comment line
format COPY   # a trailing comment
  start-line 3
  clear 10
  alarm 27
  command-keys 1 3 26
  special-keys roll-up help
  lower-case converted
  empty-input blank
  help "Press any key"
  text 1 2 "TITLE ""QUOTED"" # kept" high
  input 1 80 1 text="1" protect hidden
  input 2 10 12 type=numeric required fill-required auto-exit auto-enter dup upper right-zero cursor=31 reverse=20 underline
  output 4 1 40 show=50 text-unless="NONE" blink=never
end
format OTHER
end
)";
  FormatDirectory directory;
  FormatParseError error;
  ASSERT_TRUE(parse_format_file(text, &directory, &error)) << error.line << ": " << error.message;
  ASSERT_EQ(directory.size(), 2u);
  // Keys are padded to 8: OTHER needs three blanks after it and COPY four.
  ASSERT_TRUE(directory.count("OTHER   "));
  const Format& f = directory.at("COPY    ");
  EXPECT_EQ(f.start_line, 3);
  EXPECT_EQ(f.lines_to_clear, 10);
  EXPECT_EQ(f.alarm, IndicatorCondition::when_on(27));
  // Keys 1, 3 and 26 are kept at elements 0, 2 and 25.
  EXPECT_TRUE(f.command_keys[0] && f.command_keys[2] && f.command_keys[25]);
  EXPECT_FALSE(f.command_keys[1]);
  EXPECT_TRUE(f.special_keys[kSpecialRollUp] && f.special_keys[kSpecialHelp]);
  EXPECT_FALSE(f.special_keys[kSpecialHome]);
  EXPECT_FALSE(f.lower_case_allowed);
  EXPECT_TRUE(f.empty_input_blank);
  ASSERT_EQ(f.help.size(), 1u);
  ASSERT_EQ(f.fields.size(), 4u);

  const FormatField& title = f.fields[0];
  EXPECT_FALSE(title.input);
  EXPECT_EQ(title.source, FieldSource::kConstant);
  EXPECT_EQ(title.constant, "TITLE \"QUOTED\" # kept");
  // TITLE, a blank, the 8 characters of "QUOTED", a blank and "# kept" make 5 + 1 + 8 + 1 + 6 =
  // 21; each doubled quote counts once, and the # inside quotes starts no comment.
  EXPECT_EQ(title.length, 21);
  EXPECT_EQ(title.attributes.high, IndicatorCondition::always());

  const FormatField& code = f.fields[1];
  EXPECT_TRUE(code.input);
  EXPECT_EQ(code.constant, "1");
  // protect and hidden stand without a value, which means always.
  EXPECT_EQ(code.protect, IndicatorCondition::always());
  EXPECT_EQ(code.attributes.non_display, IndicatorCondition::always());

  const FormatField& entry = f.fields[2];
  EXPECT_EQ(entry.data_type, DataType::kNumeric);
  // Positional values in the order of KeyingOptions' members: the six flags, then the adjustment
  // that right-zero asks for.
  KeyingOptions all{true, true, true, true, true, true, RightAdjust::kZeroFill};
  EXPECT_EQ(entry.keying, all);
  EXPECT_EQ(entry.cursor, IndicatorCondition::when_on(31));
  EXPECT_EQ(entry.attributes.reverse, IndicatorCondition::when_on(20));
  EXPECT_EQ(entry.line, 13);

  const FormatField& message = f.fields[3];
  EXPECT_EQ(message.source, FieldSource::kConstantUnlessMet);
  // NONE is padded from 4 characters to the field's length of 40.
  EXPECT_EQ(message.constant, "NONE" + std::string(36, ' '));
  EXPECT_EQ(message.display, IndicatorCondition::when_on(50));
  EXPECT_EQ(message.attributes.blink, IndicatorCondition::never());
}

TEST(FormatParser, DefaultsOfAFormatAndAField) {
  FormatDirectory directory;
  FormatParseError error;
  // The last line has no newline, so this also covers a text that stops right after its final
  // word.
  ASSERT_TRUE(parse_format_file("format A\ninput 1 1 5\nend", &directory, &error));
  const Format& f = directory.at("A       ");
  EXPECT_EQ(f.start_line, 1);
  EXPECT_EQ(f.lines_to_clear, 0);
  EXPECT_EQ(f.alarm, IndicatorCondition::never());
  EXPECT_TRUE(f.lower_case_allowed);
  EXPECT_FALSE(f.empty_input_blank);
  const FormatField& field = f.fields[0];
  EXPECT_EQ(field.display, IndicatorCondition::always());
  EXPECT_EQ(field.source, FieldSource::kOutputData);
  EXPECT_EQ(field.data_type, DataType::kPrintable);
  EXPECT_EQ(field.protect, IndicatorCondition::never());
  EXPECT_EQ(field.keying, KeyingOptions{});
}

TEST(FormatParser, CommandAndSpecialKeyMarks) {
  FormatDirectory directory;
  FormatParseError error;
  ASSERT_TRUE(
      parse_format_file("format A\ncommand-keys keep\nspecial-keys keep\nend\n"
                        "format B\ncommand-keys all\nend\n",
                        &directory, &error));
  // keep is a mark of its own; the arrays of single keys stay false beside it.
  EXPECT_TRUE(directory.at("A       ").keep_command_keys);
  EXPECT_TRUE(directory.at("A       ").keep_special_keys);
  for (bool allowed : directory.at("B       ").command_keys) EXPECT_TRUE(allowed);
}

// A condition may name several indicators, each to be on or (with N) off;
// all of them must hold.
TEST(FormatParser, ConditionListsAskForEveryIndicatorAsGiven) {
  FormatDirectory directory;
  FormatParseError error;
  ASSERT_TRUE(parse_format_file("format A\n  alarm N27\n  input 1 1 5 reverse=77,N27 cursor=20,50,N99 show=162\nend\n",
                                &directory, &error))
      << error.message;
  const Format& f = directory.at("A       ");
  EXPECT_EQ(f.alarm, IndicatorCondition::when({{27, false}}));
  const FormatField& field = f.fields[0];
  // Comparison goes element by element, so the tests must be listed in the order in which the file
  // names them.
  EXPECT_EQ(field.attributes.reverse, IndicatorCondition::when({{77, true}, {27, false}}));
  EXPECT_EQ(field.cursor, IndicatorCondition::when({{20, true}, {50, true}, {99, false}}));
  EXPECT_EQ(field.display, IndicatorCondition::when_on(162));

  struct Case {
    std::vector<int> on;
    bool holds;
  };
  // reverse asks for 77 on and 27 off. With 77 alone it holds; 27 on as well breaks it; 27 alone
  // or nothing lacks 77; 28 is not named, so it makes no difference.
  for (const Case& c :
       {Case{{77}, true}, Case{{77, 27}, false}, Case{{27}, false}, Case{{}, false}, Case{{77, 28}, true}}) {
    Indicators snapshot;
    for (int number : c.on) snapshot.set(number, true);
    EXPECT_EQ(field.attributes.reverse.holds(snapshot), c.holds) << testing::PrintToString(c.on);
  }
}

// One refused text, the line its error must carry and words its message must contain. The line is
// where the fault is noticed, except for a missing "end" at the end of the text, which is charged
// to the line that opened the format: 2 in the case that begins with an empty line.
struct BadFile {
  const char* text;
  int line;
  const char* says;
};

class FormatParserErrors : public testing::TestWithParam<BadFile> {};

TEST_P(FormatParserErrors, NameTheLineAndTheFault) {
  const BadFile& bad = GetParam();
  FormatDirectory directory;
  // An entry from before the call, there to show that a failed parse does not replace the
  // directory.
  directory["KEEP    "] = Format{};
  FormatParseError error;
  EXPECT_FALSE(parse_format_file(bad.text, &directory, &error));
  EXPECT_EQ(error.line, bad.line) << error.message;
  EXPECT_NE(error.message.find(bad.says), std::string::npos) << error.message;
  EXPECT_TRUE(directory.count("KEEP    ")) << "a failed parse leaves the directory alone";
}

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in BadFile's namespace. PrintToString shows the newlines of the text as escapes, which keeps
// each case on one line.
void PrintTo(const BadFile& c, std::ostream* out) {
  *out << "line " << c.line << " of " << ::testing::PrintToString(std::string(c.text));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, FormatParserErrors,
    testing::Values(
        BadFile{"input 1 1 5\n", 1, "outside a format"},
        BadFile{"format A\nend\nformat A\nend\n", 3, "defined twice"},
        BadFile{"format TOOLONGNAME\nend\n", 1, "1 to 8 characters"},
        BadFile{"\nformat A\ninput 1 1 5\n", 2, "has no \"end\""},
        BadFile{"format A\nformat B\nend\n", 2, "no \"end\" before"},
        BadFile{"format A\n  text 1 1 \"open\nend\n", 2, "not closed"},
        BadFile{"format A\n  colour red\nend\n", 2, "unknown word"},
        BadFile{"format A\n  input 26 1 5\nend\n", 2, "row 26"},
        BadFile{"format A\n  input 1 81 5\nend\n", 2, "column 81"},
        BadFile{"format A\n  input 1 x 5\nend\n", 2, "must be a number"},
        BadFile{"format A\n  input 1 1\nend\n", 2, "needs a row"},
        BadFile{"format A\n  input 25 80 2\nend\n", 2, "past the end of the screen"},
        BadFile{"format A\n  start-line 20\n  input 7 1 1\nend\n", 3, "below the screen"},
        BadFile{"format A\n  input 1 1 5\n  start-line 2\nend\n", 3, "before the format's fields"},
        BadFile{"format A\n  input 1 1 2 text=\"ABC\"\nend\n", 2, "longer than the field"},
        BadFile{"format A\n  text 1 1 TITLE\nend\n", 2, "in quotes"},
        BadFile{"format A\n  input 1 1 2 revers\nend\n", 2, "unknown field option"},
        BadFile{"format A\n  input 1 1 2 type=octal\nend\n", 2, "unknown type"},
        BadFile{"format A\n  input 1 1 2 reverse=163\nend\n", 2, "163"},
        BadFile{"format A\n  input 1 1 2 reverse=77,N163\nend\n", 2, "163"},
        BadFile{"format A\n  input 1 1 2 reverse=77,\nend\n", 2, "must be a number, not \"\""},
        BadFile{"format A\n  input 1 1 2 cursor=N\nend\n", 2, "must be a number"},
        BadFile{"format A\n  input 1 1 2 show=n27\nend\n", 2, "must be a number, not \"n27\""},
        BadFile{"format A\n  input 1 1 2 reverse=1,2,3,4,5,6,7,8,9\nend\n", 2, "more than 8 indicators"},
        BadFile{"format A\n  output 1 1 2 required\nend\n", 2, "input fields only"},
        BadFile{"format A\n  output 1 1 2 protect\nend\n", 2, "input fields only"},
        BadFile{"format A\n  command-keys 27\nend\n", 2, "command key 27"},
        BadFile{"format A\n  special-keys enter\nend\n", 2, "unknown special key"},
        BadFile{"format A\n  empty-input maybe\nend\n", 2, "blank or kept"},
        BadFile{"format A\n  clear 1 2\nend\n", 2, "takes 1 value"}));
// clang-format on

TEST(FormatParser, AcceptsCarriageReturnLineEnds) {
  FormatDirectory directory;
  FormatParseError error;
  // Lines are cut at the newline only, so each still ends in a carriage return; were that not
  // taken as a blank, it would stick to "end" and make it an unknown word.
  ASSERT_TRUE(parse_format_file("format A\r\ntext 1 1 \"X\"\r\nend\r\n", &directory, &error)) << error.message;
  EXPECT_EQ(directory.at("A       ").fields[0].constant, "X");
}

}  // namespace
}  // namespace fw
