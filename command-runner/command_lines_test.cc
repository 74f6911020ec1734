// Every command line as the front ends build it, stored as a text record,
// split by the runner and parsed by its procedure: what the operator
// entered on the screen comes back as the files the batch programs get.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "command-runner/command_file.h"
#include "framework/fields/field.h"
#include "layouts/command_lines.h"
#include "procedures/arguments.h"

namespace command_runner {
namespace {

using namespace command_lines;

// The entries of the two screens, as the front ends hold them.
struct Entries {
  fw::Chars<12> file_name;
  fw::Chars<25> path;
  fw::Chars<37> listing_argument;
  fw::Chars<8> from_name;
  fw::Chars<3> from_extension;
  fw::Chars<8> to_name;
  fw::Chars<3> to_extension;
};

struct Case {
  const char* name;
  std::function<void(Entries&)> enter;
  std::function<void(char*, Entries&)> build;
  std::string word;  // the procedure the runner calls
  std::string path;  // what it takes from the argument ("from|to" for SYSCB2)
  int drive_type = 0;
};

void set(fw::FieldRef field, std::string_view text) { fw::load_text(field, text); }

// The line as the text record stores it: up to its last character that is
// neither blank nor NUL.
std::string stored(const char* line) {
  int length = kLineLength;
  while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\0')) --length;
  return std::string(line, length);
}

// DIV3's argument as divide-prompt fills it: the path, then the name over
// its start.
void fill_listing(Entries& e) {
  fw::move_left(e.path, e.listing_argument);
  fw::move_left(e.file_name, e.listing_argument);
}

// clang-format off
const Case kCases[] = {
    {"type1_name_and_extension", [](Entries& e) { set(e.file_name, "BIG.DAT"); },
     [](char* line, Entries& e) { build_name_line(line, name_line::kSysdv3, e.file_name); }, "SYSDV3", "BIG.DAT", 1},
    {"type1_twelve_characters", [](Entries& e) { set(e.file_name, "ABCDEFGH.XYZ"); },
     [](char* line, Entries& e) { build_name_line(line, name_line::kSysdv3, e.file_name); }, "SYSDV3", "ABCDEFGH.XYZ",
     1},
    {"type4_no_extension", [](Entries& e) { set(e.file_name, "BIG"); },
     [](char* line, Entries& e) { build_name_line(line, name_line::kSysdv5, e.file_name); }, "SYSDV5", "BIG.", 4},
    {"type2_after_backslash",
     [](Entries& e) {
       set(e.file_name, "BIG.DAT");
       set(e.path, "C:\\DATA");
     },
     [](char* line, Entries& e) { build_path_line(line, e.path, e.file_name, path_line::NamePlace::kAfterBackslash); },
     "SYSDV2", "C:\\DATA\\BIG.DAT", 2},
    {"type2_path_of_25_ending_in_backslash",
     [](Entries& e) {
       set(e.file_name, "BIG.DAT");
       set(e.path, "C:\\ARCHIVE\\OF\\THE\\YEAR\\X\\");
     },
     [](char* line, Entries& e) { build_path_line(line, e.path, e.file_name, path_line::NamePlace::kAfterPath); },
     "SYSDV2", "C:\\ARCHIVE\\OF\\THE\\YEAR\\X\\BIG.DAT", 2},
    {"type2_short_path_ending_in_backslash",
     [](Entries& e) {
       set(e.file_name, "BIG");
       set(e.path, "C:\\DATA\\");
     },
     [](char* line, Entries& e) { build_path_line(line, e.path, e.file_name, path_line::NamePlace::kAfterBackslash); },
     "SYSDV2", "C:\\DATA\\BIG.", 2},
    {"type3_after_the_gap",
     [](Entries& e) {
       set(e.file_name, "BIG.DAT");
       set(e.path, "C:\\DATA");
     },
     [](char* line, Entries& e) { build_path_line(line, e.path, e.file_name, path_line::NamePlace::kAfterGap); },
     "SYSDV2", "C:\\DATA\\BIG.DAT", 3},
    {"type3_listing_over_a_long_path",
     [](Entries& e) {
       set(e.file_name, "BIG.DAT");
       set(e.path, "C:\\ARCHIVE\\2026\\DATA");
       fill_listing(e);
     },
     [](char* line, Entries& e) { build_listing_line(line, e.listing_argument); }, "DIR3", "BIG.DAT"},
    {"combine_short_names",
     [](Entries& e) {
       set(e.from_name, "FILSEC1");
       set(e.from_extension, "DAT");
       set(e.to_name, "BIG");
       set(e.to_extension, "DAT");
     },
     [](char* line, Entries& e) { build_combine_line(line, e.from_name, e.from_extension, e.to_name, e.to_extension); },
     "SYSCB2", "FILSEC1.DAT|BIG.DAT"},
    {"combine_full_names_to_file_without_extension",
     [](Entries& e) {
       set(e.from_name, "FILSEC12");
       set(e.from_extension, "ABC");
       set(e.to_name, "BIGFILE1");
     },
     [](char* line, Entries& e) { build_combine_line(line, e.from_name, e.from_extension, e.to_name, e.to_extension); },
     "SYSCB2", "FILSEC12.ABC|BIGFILE1."},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CommandLineRoundTrip : public testing::TestWithParam<Case> {};

TEST_P(CommandLineRoundTrip, TheProcedureGetsTheFileAsEntered) {
  const Case& c = GetParam();
  Entries entries;
  c.enter(entries);
  char line[kLineLength];
  c.build(line, entries);
  const Command command = parse_command(stored(line));
  ASSERT_EQ(command.word, c.word) << stored(line);

  std::string problem, path;
  procedures::FileToDivide divide;
  procedures::FilesToJoin join;
  if (c.word == "SYSDV3" || c.word == "SYSDV5") {
    problem = procedures::parse_name_argument(command.argument, c.drive_type, &divide).why();
  } else if (c.word == "SYSDV2") {
    problem = procedures::parse_path_argument(command.argument, &divide).why();
  } else if (c.word == "SYSCB2") {
    problem = procedures::parse_combine_argument(command.argument, &join).why();
    path = join.from + "|" + join.to;
  } else {
    problem = procedures::parse_listing_argument(command.argument, &path).why();
  }
  if (c.drive_type != 0) path = divide.dos_path;
  ASSERT_EQ(problem, "") << stored(line);
  EXPECT_EQ(path, c.path) << stored(line);
  EXPECT_EQ(divide.drive_type, c.drive_type) << stored(line);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, CommandLineRoundTrip, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace command_runner
