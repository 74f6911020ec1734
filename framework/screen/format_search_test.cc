/*
 * Checks the naming, the splitting of the search path and the order of the lookup. The first two
 * tests work on strings alone. The others use a fixture that builds a private directory tree and
 * makes its "cwd" folder the process's current directory, so tests in one process must not run at
 * the same time.
 */
#include "framework/screen/format_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fw {
namespace {

namespace fs = std::filesystem;

TEST(FormatSearch, FileNameDropsTrailingBlanks) {
  EXPECT_EQ(format_file_name("SYSDIV2 "), "SYSDIV2.FMT");
  EXPECT_EQ(format_file_name("ABCDEFGH"), "ABCDEFGH.FMT");
}

TEST(FormatSearch, SearchPathSplitsOnColons) {
  // Far longer than a usual directory name, to show that an entry is not cut to a fixed size.
  const std::string long_entry(300, 'd');
  struct Case {
    std::string path;
    std::vector<std::string> directories;
  } cases[] = {
      {"", {}},
      {"/bin", {"/bin"}},
      {"/usr/bin:/bin", {"/usr/bin", "/bin"}},
      {"/a::/b:", {"/a", ".", "/b", "."}},
      {"/with blank:/x;y", {"/with blank", "/x;y"}},
      {"/" + long_entry, {"/" + long_entry}},
  };
  for (const Case& c : cases) EXPECT_EQ(search_directories(c.path), c.directories) << c.path;
}

// Gives each test three empty folders, "cwd", "first" and "second"; a test then places X.FMT where
// the lookup should or should not find it.
class FormatSearchDirs : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's tree.
    root_ = fs::temp_directory_path() / ("format-search-" + std::to_string(getpid()));
    fs::create_directories(root_ / "cwd");
    fs::create_directories(root_ / "first");
    fs::create_directories(root_ / "second");
    // Must be read before the change of directory below, as TearDown goes back to it.
    previous_ = fs::current_path();
    fs::current_path(root_ / "cwd");
  }
  void TearDown() override {
    // Leaves the tree before deleting it, so that the process does not stand in a removed
    // directory.
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  void touch(const fs::path& file) { std::ofstream(file) << "format A\nend\n"; }
  std::string dir(const char* name) { return (root_ / name).string(); }

  fs::path root_;
  fs::path previous_;
};

TEST_F(FormatSearchDirs, CurrentDirectoryComesFirst) {
  touch(root_ / "cwd" / "X.FMT");
  touch(root_ / "first" / "X.FMT");
  // The result is relative because the first candidate directory is "." and not the absolute path
  // of "cwd".
  EXPECT_EQ(find_format_file("X.FMT", dir("first")), "./X.FMT");
}

TEST_F(FormatSearchDirs, ThenThePathInItsOrder) {
  touch(root_ / "second" / "X.FMT");
  EXPECT_EQ(find_format_file("X.FMT", dir("first") + ":" + dir("second")), (root_ / "second" / "X.FMT").string());
  // The same call now stops earlier: "first" precedes "second" in the path.
  touch(root_ / "first" / "X.FMT");
  EXPECT_EQ(find_format_file("X.FMT", dir("first") + ":" + dir("second")), (root_ / "first" / "X.FMT").string());
}

TEST_F(FormatSearchDirs, TheShippedFolderComesLast) {
  touch(root_ / "second" / "X.FMT");
  EXPECT_EQ(find_format_file("X.FMT", dir("first"), dir("second")), (root_ / "second" / "X.FMT").string());
  // An empty search path adds no directory, so the shipped folder directly follows the current
  // one.
  EXPECT_EQ(find_format_file("X.FMT", "", dir("second")), (root_ / "second" / "X.FMT").string());
  touch(root_ / "first" / "X.FMT");
  EXPECT_EQ(find_format_file("X.FMT", dir("first"), dir("second")), (root_ / "first" / "X.FMT").string());
  touch(root_ / "cwd" / "X.FMT");
  EXPECT_EQ(find_format_file("X.FMT", dir("first"), dir("second")), "./X.FMT");
}

TEST_F(FormatSearchDirs, NoneWhenNoDirectoryHasIt) {
  fs::create_directories(root_ / "first" / "X.FMT");  // a directory of that name is no format file
  EXPECT_FALSE(find_format_file("X.FMT", dir("first") + ":" + dir("missing")).has_value());
  EXPECT_FALSE(find_format_file("X.FMT", "").has_value());
  EXPECT_FALSE(find_format_file("X.FMT", "", dir("missing")).has_value());
}

}  // namespace
}  // namespace fw
