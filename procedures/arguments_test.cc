// The argument rules of the procedures, one table: the lines as the front
// ends write them, hand-written variants, and what is refused.
#include "procedures/arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace procedures {
namespace {

// Chooses the parser a row goes through. SYSDV3 and SYSDV5 share parse_name_argument and differ
// only in the drive type handed to it, 1 or 4.
enum class Rule { kSysdv3, kSysdv5, kSysdv2, kSyscb2, kDir3 };

// Rows fill this aggregate by position, so a field moved or inserted here shifts the meaning of
// every row in the table. The defaults at the end let an accepted SYSCB2 or DIR3 row stop after
// its path, and an accepted divide row stop after its drive type.
struct Case {
  // Also becomes the last part of the gtest test name, so it must be unique in the table and hold
  // only letters, digits and underscores.
  const char* name;
  Rule rule;
  // A std::string, not a C string, because an argument may hold a NUL: cb2_control_bytes passes
  // its length of 40 explicitly, and without it the text would end before ".DAT".
  std::string argument;
  // Accepted: the DOS paths (for SYSCB2 "from|to") and, for the divide
  // procedures, the name and drive type. Refused: `refused` is part of the
  // reason.
  std::string path;
  // Left empty for SYSCB2 and DIR3, where the test does not compare it.
  std::string file_name = "";
  int drive_type = 0;
  // Empty means the row expects acceptance; this field alone decides which half of the test
  // applies.
  std::string refused = "";
};

// The width matters: 7 characters and 18 blanks fill the path field exactly, so in dv2_type2 the
// "\" that follows is the first character after the field and selects drive type 2. These strings
// must stay above kCases, which joins them while it is being initialised, in order of definition.
const std::string kPath = "C:\\DATA                  ";  // 25 positions
// The folder brings its own "\" here, and the joined path must still be the one kPath gives, with
// a single "\" before the name.
const std::string kPathSlash = "C:\\DATA\\                 ";
// With no blank left in the field, the name follows directly. That reaches the parser's last
// accepting branch, which looks at the field's final character only after a leading "\" and five
// blanks have been ruled out.
const std::string k25WithSlash = "C:\\ARCHIVE\\OF\\THE\\YEAR\\X\\";  // 25 characters, the last "\"

// clang-format off
const Case kCases[] = {
    // SYSDV3 and SYSDV5: the 12-position name field and ".".
    {"dv3_as_written", Rule::kSysdv3, "INFILE1=BIG.DAT     .", "BIG.DAT", "BIG.DAT", 1},
    {"dv3_no_extension", Rule::kSysdv3, "INFILE1=BIG         .", "BIG.", "BIG", 1},
    {"dv3_twelve_characters", Rule::kSysdv3, "INFILE1=ABCDEFGH.XYZ.", "ABCDEFGH.XYZ", "ABCDEFGH.XYZ", 1},
    {"dv3_blank_inside", Rule::kSysdv3, "INFILE1=BIG .DAT    .", "BIG.DAT", "BIG.DAT", 1},
    {"dv3_lower_case", Rule::kSysdv3, "infile1=big.dat     .", "big.dat", "big.dat", 1},
    {"dv3_metacharacters_allowed_in_dos", Rule::kSysdv3, "INFILE1=$(X)&`Y`.DAT.", "$(X)&`Y`.DAT", "$(X)&`Y`.DAT", 1},
    {"dv5_as_written", Rule::kSysdv5, "INFILE1=BIG.DAT     .", "BIG.DAT", "BIG.DAT", 4},
    {"dv3_no_point", Rule::kSysdv3, "INFILE1=BIG.DAT", "", "", 0, "does not end in"},
    {"dv3_no_infile1", Rule::kSysdv3, "INFILE2=BIG.DAT     .", "", "", 0, "INFILE1="},
    {"dv3_blank_field", Rule::kSysdv3, "INFILE1=            .", "", "", 0, "blank"},
    {"dv3_field_too_long", Rule::kSysdv3, "INFILE1=BIG.DAT      X.", "", "", 0, "longer than 12"},
    {"dv3_name_too_long", Rule::kSysdv3, "INFILE1=ABCDEFGHI.DA.", "", "", 0, "longer than 8"},
    {"dv3_two_points", Rule::kSysdv3, "INFILE1=A.B.C       .", "", "", 0, "more than one point"},
    {"dv3_semicolon", Rule::kSysdv3, "INFILE1=A;RM.DAT    .", "", "", 0, "\";\""},
    {"dv3_pipe", Rule::kSysdv3, "INFILE1=A|B.DAT     .", "", "", 0, "\"|\""},
    {"dv3_delimiter_of_the_command_line", Rule::kSysdv3, "INFILE1=A,B=C.DAT   .", "", "", 0, "\",\""},
    {"dv3_path_in_the_name", Rule::kSysdv3, "INFILE1=C:\\BIG.DAT  .", "", "", 0, "\":\""},
    {"dv3_nothing", Rule::kSysdv3, "", "", "", 0, "INFILE1="},

    // SYSDV2: the 25-position path field, then "\" + name, name, or five blanks + name.
    {"dv2_type2", Rule::kSysdv2, "INFILE1=" + kPath + "\\BIG.DAT", "C:\\DATA\\BIG.DAT", "BIG.DAT", 2},
    {"dv2_type2_slash_in_the_field_too", Rule::kSysdv2, "INFILE1=" + kPathSlash + "\\BIG.DAT", "C:\\DATA\\BIG.DAT",
     "BIG.DAT", 2},
    {"dv2_type2_full_path_ending_in_slash", Rule::kSysdv2, "INFILE1=" + k25WithSlash + "BIG.DAT",
     k25WithSlash + "BIG.DAT", "BIG.DAT", 2},
    {"dv2_type3", Rule::kSysdv2, "INFILE1=" + kPath + "     BIG.DAT", "C:\\DATA\\BIG.DAT", "BIG.DAT", 3},
    {"dv2_type3_slash_in_the_field", Rule::kSysdv2, "INFILE1=" + kPathSlash + "     BIG.DAT", "C:\\DATA\\BIG.DAT",
     "BIG.DAT", 3},
    {"dv2_no_extension", Rule::kSysdv2, "INFILE1=" + kPath + "\\BIG", "C:\\DATA\\BIG.", "BIG", 2},
    {"dv2_drive_only", Rule::kSysdv2, "INFILE1=C:                       \\BIG.DAT", "C:BIG.DAT", "BIG.DAT", 2},
    {"dv2_root", Rule::kSysdv2, "INFILE1=\\                        \\BIG.DAT", "\\BIG.DAT", "BIG.DAT", 2},
    {"dv2_relative", Rule::kSysdv2, "INFILE1=DATA\\IN                  \\BIG.DAT", "DATA\\IN\\BIG.DAT", "BIG.DAT", 2},
    {"dv2_short_field", Rule::kSysdv2, "INFILE1=C:\\DATA\\BIG.DAT", "", "", 0, "no file name follows"},
    {"dv2_neither_slash_nor_blanks", Rule::kSysdv2, "INFILE1=" + kPath + "XBIG.DAT", "", "", 0, "neither"},
    {"dv2_blank_path", Rule::kSysdv2, "INFILE1=                         \\BIG.DAT", "", "", 0, "path field is blank"},
    {"dv2_blank_name", Rule::kSysdv2, "INFILE1=" + kPath + "\\", "", "", 0, "name field is blank"},
    {"dv2_empty_folder_name", Rule::kSysdv2, "INFILE1=C:\\\\DATA                \\BIG.DAT", "", "", 0, "empty folder"},
    {"dv2_bad_drive", Rule::kSysdv2, "INFILE1=1:\\DATA                  \\BIG.DAT", "", "", 0, "not a letter"},
    {"dv2_quote_in_the_path", Rule::kSysdv2, "INFILE1=C:\\DA\"TA                 \\BIG.DAT", "", "", 0, "\"\"\""},

    // SYSCB2: name blanks "." extension, twice.
    {"cb2_as_written", Rule::kSyscb2, "INFILE1=FILSEC1 .DAT,INFILE2=BIG     .DAT", "FILSEC1.DAT|BIG.DAT"},
    {"cb2_full_names", Rule::kSyscb2, "INFILE1=FILSEC1X.DAT,INFILE2=BIGFILE1.DAT", "FILSEC1X.DAT|BIGFILE1.DAT"},
    {"cb2_no_extension", Rule::kSyscb2, "INFILE1=FILSEC1 .DAT,INFILE2=BIG     .", "FILSEC1.DAT|BIG."},
    {"cb2_blank_inside", Rule::kSyscb2, "INFILE1=FIL SEC1.DAT,INFILE2=B IG    .DAT", "FILSEC1.DAT|BIG.DAT"},
    {"cb2_no_infile2", Rule::kSyscb2, "INFILE1=FILSEC1 .DAT", "", "", 0, "INFILE2"},
    {"cb2_blank_from", Rule::kSyscb2, "INFILE1=        .   ,INFILE2=BIG     .DAT", "", "", 0, "from-file is blank"},
    {"cb2_no_point", Rule::kSyscb2, "INFILE1=FILSEC1 .DAT,INFILE2=BIG", "", "", 0, "has no \".\""},
    {"cb2_metacharacter", Rule::kSyscb2, "INFILE1=FILSEC1 .DAT,INFILE2=B;G     .DAT", "", "", 0, "\";\""},
    // A final point marks only a name without an extension.
    {"cb2_point_after_the_extension", Rule::kSyscb2, "INFILE1=FILSEC1 .DAT,INFILE2=BIG     .DA.", "", "", 0,
     "holds more than one point"},
    {"dv3_point_after_the_extension", Rule::kSysdv3, "INFILE1=BIG.DAT.    .", "", "", 0, "holds more than one point"},
    // The reason shows the argument's control bytes, never the bytes themselves.
    {"cb2_control_bytes", Rule::kSyscb2, std::string("INFILE1=FILSEC1 .DAT,INFILE2=B\x1b]0;\a\0.DAT", 40), "", "", 0,
     "the name \"B<1B>]0;<07><00>\" holds \"<1B>\""},
    {"dv2_control_byte_in_the_path", Rule::kSysdv2, "INFILE1=C:\\D\x9b" "2J                 \\BIG.DAT", "", "", 0,
     "the name \"D<9B>2J\" holds \"<9B>\""},

    // DIR3: the first 12 positions of the listing argument.
    {"dir3_as_written", Rule::kDir3, "BIG.DAT", "BIG.DAT"},
    {"dir3_with_the_rest_of_the_path", Rule::kDir3, "BIG.DAT     IVE\\2026", "BIG.DAT"},
    {"dir3_blank", Rule::kDir3, "            X", "", "", 0, "blank"},
};
// clang-format on

class ArgumentRules : public testing::TestWithParam<Case> {};

// Runs one row through its parser and brings the different outputs into the same three locals, so
// that a single set of checks serves every rule.
TEST_P(ArgumentRules, NameTheFileOrSayWhyNot) {
  const Case& c = GetParam();
  std::string problem, path, file_name;
  int drive_type = 0;
  FileToDivide divide;
  FilesToJoin join;
  switch (c.rule) {
    // The parser copies this number to its result, whereas for SYSDV2 it works out 2 or 3 itself
    // from what follows the path field.
    case Rule::kSysdv3: problem = parse_name_argument(c.argument, 1, &divide).why(); break;
    case Rule::kSysdv5: problem = parse_name_argument(c.argument, 4, &divide).why(); break;
    case Rule::kSysdv2: problem = parse_path_argument(c.argument, &divide).why(); break;
    case Rule::kSyscb2:
      problem = parse_combine_argument(c.argument, &join).why();
      // Joined even after a refusal: in cb2_metacharacter the from-file is already stored when the
      // to-file fails, giving "FILSEC1.DAT|". Refused rows return before the path is compared, so
      // this partial value is never checked.
      path = join.from + "|" + join.to;
      break;
    // The parsed name goes straight into path, since this parser yields neither a folder nor a
    // drive type.
    case Rule::kDir3: problem = parse_listing_argument(c.argument, &path).why(); break;
  }
  // The other two rules have already set path, and copying from the untouched divide would blank
  // it.
  if (c.rule != Rule::kSyscb2 && c.rule != Rule::kDir3) {
    path = divide.dos_path;
    file_name = divide.file_name;
    drive_type = divide.drive_type;
  }
  if (!c.refused.empty()) {
    // An argument accepted by mistake fails here too, because an empty problem cannot contain the
    // expected piece. In dv3_semicolon that piece is the semicolon within its own quotes, which
    // the quoted name "A;RM" does not contain, so the reason has to single out the character
    // itself.
    EXPECT_NE(problem.find(c.refused), std::string::npos) << "reason: " << problem;
    return;
  }
  // Stops the row at an unexpected refusal, with the reason shown in the failure, instead of going
  // on to compare outputs that were not filled.
  ASSERT_EQ(problem, "");
  EXPECT_EQ(path, c.path);
  if (c.rule != Rule::kSyscb2 && c.rule != Rule::kDir3) {
    EXPECT_EQ(file_name, c.file_name);
    EXPECT_EQ(drive_type, c.drive_type);
  }
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Case; without
// it a failure would print the row as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ArgumentRules, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace procedures
