// The shipped SYSDIV2.FMT lays out the screen record that the step routines
// place and take in: the same fields, in the same order, at the same
// positions and with the same lengths.
#include "divide-prompt/screen_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

TEST(ScreenRecord, FormatFileLaysOutTheProgramsFields) {
  std::stringstream text;
  text << std::ifstream(FORMAT_FILE).rdbuf();
  using namespace divide_prompt::screen_record;
  EXPECT_EQ(fw::screen_record_differences(text.str(), "COPY", kFields, kRecordLength), "") << FORMAT_FILE;
}
