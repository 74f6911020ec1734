// The shipped SYSCMB2.FMT lays out the screen record that the step routines
// place and take in: the same fields, in the same order, at the same
// positions and with the same lengths.
#include "combine-prompt/screen_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "framework/screen/format_parser.h"

namespace {

TEST(ScreenRecord, FormatFileLaysOutTheProgramsFields) {
  std::ifstream in(FORMAT_FILE);
  ASSERT_TRUE(in) << FORMAT_FILE;
  std::stringstream text;
  text << in.rdbuf();
  fw::FormatDirectory formats;
  fw::FormatParseError error;
  ASSERT_TRUE(fw::parse_format_file(text.str(), &formats, &error)) << error.line << ": " << error.message;
  ASSERT_TRUE(formats.count(fw::format_key("COPY")));
  using namespace combine_prompt::screen_record;
  EXPECT_EQ(fw::screen_record_differences(formats.at(fw::format_key("COPY")), kFields, kRecordLength), "");
}

}  // namespace
