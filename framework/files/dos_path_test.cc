/*
 * Runs the path functions over small tables of DOS paths and compares the text, device or route
 * they give. No file is opened: the drive directory in the routing test is just a string in the
 * map, so the cases do not depend on what the host holds.
 */
#include "framework/files/dos_path.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

// INFILE1 is assigned twice and the first value wins. DVPARM has no assignment, so its own name
// becomes the path and then gets the default extension.
TEST(DosPathTest, PathOfAFileFromItsFirstAssignmentOrItsName) {
  Assignments assignments = {{"INFILE1", "BIG.DAT"}, {"INFILE1", "OTHER.DAT"}, {"INFILE2", "A:BIG"}};
  EXPECT_EQ(file_path(path_text("INFILE1", assignments)), "BIG.DAT");
  EXPECT_EQ(file_path(path_text("INFILE2", assignments)), "A:BIG.DAT");
  EXPECT_EQ(file_path(path_text("DVPARM", assignments)), "DVPARM.DAT");
}

TEST(DosPathTest, DefaultExtensionOnlyWhereTheNamePartHasNone) {
  // clang-format off
  const std::pair<const char*, const char*> kExamples[] = {
      {"A:\\DATA\\BIG.DAT", "A:\\DATA\\BIG.DAT"},
      {"A:BIG", "A:BIG.DAT"},
      {"B:\\BIG", "B:\\BIG.DAT"},
      {"\\BIG", "\\BIG.DAT"},
      {"DATA.V1\\BIG", "DATA.V1\\BIG.DAT"},  // a point in a directory is no extension
      {"A:\\OLD.V1\\NEW.V2\\BIG", "A:\\OLD.V1\\NEW.V2\\BIG.DAT"},
      {"..\\BIG", "..\\BIG.DAT"},
      {"BIG.", "BIG."},                      // a point alone: no extension, none added
      {"BIG.TXT", "BIG.TXT"},
      {"A.B.C", "A.B.C"},
  };
  // clang-format on
  for (auto [text, path] : kExamples) EXPECT_EQ(file_path(text), path) << text;
}

// The second path has no drive and its sole backslash is also its first character, so the
// directory is that backslash alone.
TEST(DosPathTest, SplitsDriveDirectoryNameAndExtension) {
  DosPathParts parts = split_dos_path("A:\\DATA\\SUB\\BIG.DAT");
  EXPECT_TRUE(parts.has_drive);
  EXPECT_EQ(parts.drive, "A");
  EXPECT_EQ(parts.directory, "\\DATA\\SUB\\");
  EXPECT_EQ(parts.name, "BIG");
  EXPECT_TRUE(parts.has_point);
  EXPECT_EQ(parts.extension, "DAT");

  parts = split_dos_path("\\BIG");
  EXPECT_FALSE(parts.has_drive);
  EXPECT_EQ(parts.directory, "\\");
  EXPECT_EQ(parts.name, "BIG");
  EXPECT_FALSE(parts.has_point);
}

// The near misses matter as much as the matches: LPT4 lies past the last printer name, CONSOLE
// merely begins with a device name, and in "CON\BIG.DAT" the device name is a directory, not the
// name part.
TEST(DosPathTest, DevicesByNamePartWhateverTheExtension) {
  // clang-format off
  const std::pair<const char*, DosDevice> kExamples[] = {
      {"CON", DosDevice::kConsole},      {"CON.DAT", DosDevice::kConsole},
      {"A:\\X\\con.txt", DosDevice::kConsole}, {"NUL.DAT", DosDevice::kNull},
      {"PRN.DAT", DosDevice::kPrinter},  {"LPT1", DosDevice::kPrinter},
      {"LPT3.DAT", DosDevice::kPrinter}, {"LPT4.DAT", DosDevice::kNone},
      {"CONSOLE.DAT", DosDevice::kNone}, {"CON\\BIG.DAT", DosDevice::kNone},
  };
  // clang-format on
  for (auto [path, device] : kExamples) EXPECT_EQ(device_of(path), device) << path;
}

// One drive, A, is mapped. The lower-case "a:" must find it too, while B is unmapped and "AB" is
// no single letter, so both give 15. "A:BIG.DAT" and a path from the drive's root share one base.
TEST(DosPathTest, RoutesFromDriveRootOrCurrentDirectory) {
  DriveMap drives = {{'A', "/media/floppy"}};
  struct Example {
    const char* path;
    int error;
    const char* base;
    std::vector<std::string> components;
  };
  // clang-format off
  const Example kExamples[] = {
      {"A:\\DATA\\BIG.DAT", 0, "/media/floppy", {"DATA", "BIG.DAT"}},
      {"A:BIG.DAT", 0, "/media/floppy", {"BIG.DAT"}},
      {"a:BIG.DAT", 0, "/media/floppy", {"BIG.DAT"}},
      {"\\TMP\\BIG.DAT", 0, "/", {"TMP", "BIG.DAT"}},
      {"DATA\\BIG.DAT", 0, "", {"DATA", "BIG.DAT"}},
      {"..\\BIG.DAT", 0, "", {"..", "BIG.DAT"}},
      {"BIG.", 0, "", {"BIG"}},
      {"B:BIG.DAT", 15, "", {}},
      {"AB:BIG.DAT", 15, "", {}},
  };
  // clang-format on
  for (const Example& e : kExamples) {
    HostRoute route;
    EXPECT_EQ(route_dos_path(e.path, drives, &route), e.error) << e.path;
    // After an error only the code is compared; the base and components in those rows are not
    // looked at.
    if (e.error) continue;
    EXPECT_EQ(route.base, e.base) << e.path;
    EXPECT_EQ(route.components, e.components) << e.path;
  }
}

}  // namespace
}  // namespace fw
