/*
 * Runs formats written as text through the parser and show_format, then looks at the screen cells,
 * the save area and the returned flags. parse_one supplies the format, with_on the indicators and
 * row the visible text. Tests that need no save area pass null and length 0.
 */
#include "framework/screen/format_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/console/scripted_console.h"
#include "framework/screen/format_parser.h"

namespace fw {
namespace {

// Wraps the body as format F and closes it, so a test lists only the lines that matter. A parse
// failure is reported with its line but does not stop the test.
Format parse_one(const std::string& body) {
  FormatDirectory directory;
  FormatParseError error;
  EXPECT_TRUE(parse_format_file("format F\n" + body + "end\n", &directory, &error))
      << error.line << ": " << error.message;
  // The directory's key is the format name filled with blanks to eight characters.
  return directory["F       "];
}

// Rows and columns count from 1, as in the format text, hence the step back to a 0-based offset.
std::string row(const ScreenBuffer& screen, int r, int column, int length) {
  return row_text(screen, r).substr(column - 1, length);
}

Indicators with_on(std::initializer_list<int> numbers) {
  Indicators indicators;
  for (int n : numbers) indicators.set(n, true);
  return indicators;
}

// Fields whose condition is not met still take their characters of the
// output record, so the fields after them keep their positions either way.
TEST(FormatWriter, OutputPositionsDoNotDependOnConditions) {
  Format format = parse_one(
      "output 1 1 3 show=20\n"
      "output 2 1 3 show=never\n"
      "output 3 1 3 text=\"K\"\n"
      "output 4 1 3 text-unless=\"CCC\" show=21\n"
      "output 5 1 3 text-unless=\"DDD\"\n"
      "output 6 1 3\n");
  struct Case {
    std::initializer_list<int> on;
    const char* rows[6];
  } cases[] = {
      // 20 met: AAA; never: blank, no position; constant: no position;
      // 21 not met: constant, yet BBB is used up; always: constant only.
      {{20}, {"AAA", "   ", "K  ", "CCC", "DDD", "CCC"}},
      {{}, {"   ", "   ", "K  ", "CCC", "DDD", "CCC"}},
      {{20, 21}, {"AAA", "   ", "K  ", "BBB", "DDD", "CCC"}},
  };
  for (const Case& c : cases) {
    ScreenBuffer screen;
    // The record splits into AAA for field 1, BBB for field 4 and CCC for field 6; the other three
    // fields take nothing, whatever the indicators are.
    show_format(format, with_on(c.on), "AAABBBCCC", screen, nullptr, 0);
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(row(screen, r, 1, 3), c.rows[r - 1]) << "row " << r;
  }
}

TEST(FormatWriter, SaveAreaHoldsWhatTheInputFieldsShow) {
  Format format = parse_one(
      "input 1 1 1 text=\"1\" protect hidden\n"
      "output 1 5 2\n"
      "input 2 1 3\n"
      "input 3 1 2 show=20\n"
      "input 4 1 2 show=never\n");
  // The "#" filler shows which bytes the write left alone.
  std::string save(10, '#');
  ScreenBuffer screen;
  ShownFormat shown = show_format(format, Indicators(), "OOIIINN", screen, save.data(), 10);
  EXPECT_TRUE(shown.has_input);
  // "1" is the constant, "III" follows the "OO" of the output-only field, and two blanks each
  // stand for the unmet field and the never shown one. That makes 8 bytes, so the last two stay.
  EXPECT_EQ(save, "1III    ##");
  EXPECT_EQ(screen.at(1, 1).ch, '1');
  EXPECT_TRUE(screen.at(1, 1).attr & kAttrNonDisplay);
}

TEST(FormatWriter, SaveAreaNeverRunsPastTheRecord) {
  Format format = parse_one("input 1 1 6\n");
  std::string save = "....##";
  ScreenBuffer screen;
  // The length given is 4 although the string has 6 bytes, so an overrun would show in the "##".
  show_format(format, Indicators(), "ABCDEF", screen, save.data(), 4);
  EXPECT_EQ(save, "ABCD##");
}

TEST(FormatWriter, AttributesFollowTheSnapshot) {
  Format format = parse_one("output 1 1 2 reverse=20 underline high=never blink=21 hidden=22\n");
  ScreenBuffer screen;
  show_format(format, with_on({20}), "AB", screen, nullptr, 0);
  EXPECT_EQ(screen.at(1, 1).attr, kAttrReverse | kAttrUnderline);
  // Drawing again on the same screen replaces the attributes: reverse from the first call must be
  // gone.
  show_format(format, with_on({21, 22}), "AB", screen, nullptr, 0);
  EXPECT_EQ(screen.at(1, 2).attr, kAttrUnderline | kAttrBlink | kAttrNonDisplay);
}

// In "01J" the "J" is a negative 1, shown as "011-"; "012" is positive, and its sign cell must be
// blanked over the old "Y".
TEST(FormatWriter, SignedNumbersShowTheirSignAfterTheField) {
  Format format = parse_one("output 1 1 3 type=signed\noutput 2 1 3 type=signed\n");
  ScreenBuffer screen;
  screen.put(1, 4, "X");
  screen.put(2, 4, "Y");
  show_format(format, Indicators(), "01J012", screen, nullptr, 0);
  EXPECT_EQ(row(screen, 1, 1, 4), "011-");
  EXPECT_EQ(row(screen, 2, 1, 4), "012 ");
}

TEST(FormatWriter, ClearsItsLinesFromTheStartLine) {
  Format format = parse_one("start-line 3\nclear 2\noutput 1 1 1\n");
  ScreenBuffer screen;
  // Fills rows 1 to 25 with old text, so that a row cleared too many or too few is noticed.
  for (int r = 1; r <= 25; ++r) screen.put(r, 10, "OLD");
  ShownFormat shown = show_format(format, Indicators(), "N", screen, nullptr, 0);
  EXPECT_FALSE(shown.has_input);
  EXPECT_EQ(row(screen, 2, 10, 3), "OLD");
  EXPECT_EQ(row(screen, 3, 1, 1), "N");
  EXPECT_EQ(row(screen, 3, 10, 3), "   ");
  EXPECT_EQ(row(screen, 4, 10, 3), "   ");
  EXPECT_EQ(row(screen, 5, 10, 3), "OLD");

  Format whole = parse_one("clear all\n");
  show_format(whole, Indicators(), "", screen, nullptr, 0);
  EXPECT_EQ(row(screen, 25, 10, 3), "   ");
}

TEST(FormatWriter, AlarmCondition) {
  Format format = parse_one("alarm 27\n");
  ScreenBuffer screen;
  EXPECT_FALSE(show_format(format, Indicators(), "", screen, nullptr, 0).alarm);
  EXPECT_TRUE(show_format(format, with_on({27}), "", screen, nullptr, 0).alarm);
}

// Four characters from column 79 fill the last two cells of row 1 and go on at column 1 of row 2.
TEST(FormatWriter, FieldsRunOnIntoTheNextRow) {
  Format format = parse_one("output 1 79 4\n");
  ScreenBuffer screen;
  show_format(format, Indicators(), "WXYZ", screen, nullptr, 0);
  EXPECT_EQ(row(screen, 1, 79, 2), "WX");
  EXPECT_EQ(row(screen, 2, 1, 2), "YZ");
}

}  // namespace
}  // namespace fw
