/*
 * Runs the listing procedure against an in-memory host and a scripted operator, once for each row
 * of a table. A row changes the host, then gives the expected status and a piece of text that the
 * operator must see and that, on success, DIRIN.DAT must hold too.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "procedures/procedures.h"
#include "procedures/testing/scripted_operator.h"
#include "procedures/testing/test_host.h"

namespace procedures {
namespace {

using fw::FsStatus;
using fw::testing::Call;
using testing::ScriptedOperator;
using testing::TestHost;

// The listing names the file to divide where the divide request puts it,
// and says why when it cannot.
TEST(Listing, ListsTheFileToDivideOrSaysWhyNot) {
  struct {
    const char* name;
    std::function<void(TestHost&)> setup;
    int status;
    const char* says;
  } cases[] = {
      {"in the current directory", [](TestHost&) {}, kDone, "BIG      DAT     5000"},
      {"in the request's folder",
       [](TestHost& h) {
         // The name fills 12 positions and the path with its blanks 7 + 18 = 25, which puts the 2
         // in position 38.
         h.memory.files["DVPARM.DAT"] = "BIG.DAT     A:\\DATA" + std::string(18, ' ') + "2";
         h.memory.files["A:\\DATA\\BIG.DAT"] = std::string(7000, 'b');
       },
       kDone, "BIG      DAT     7000"},
      {"not there", [](TestHost& h) { h.memory.files.erase("BIG.DAT"); }, kRefused,
       "DIR3: BIG.DAT is not there (no such file)"},
      {"too large for the listing", [](TestHost& h) { h.told_sizes["BIG.DAT"] = 1000000000; }, kRefused,
       "DIR3: BIG.DAT is too large for the nine positions of a listing"},
      {"the listing cannot be written",
       [](TestHost& h) {
         h.faults.add({Call::kWrite, "DIRIN.DAT", 0, FsStatus::failure(31, ENOSPC)});
       },
       kStopped, "DIR3: cannot write DIRIN.DAT: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    // Placed before the row's setup, which may erase it. Its 5000 bytes differ from the 7000 in
    // the folder, so the listed size tells which file was found.
    host.memory.files["BIG.DAT"] = std::string(5000, 'a');
    c.setup(host);
    ScriptedOperator op("");
    EXPECT_EQ(list_file_size(host, op.op(), "BIG.DAT     "), c.status);
    EXPECT_NE((op.out() + op.err()).find(c.says), std::string::npos) << op.out() << op.err();
    if (c.status == kDone) {
      EXPECT_NE(host.memory.files["DIRIN.DAT"].find(c.says), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace procedures
