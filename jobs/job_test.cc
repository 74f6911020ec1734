#include "jobs/job.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "jobs/work_folder.h"
#include "procedures/testing/test_host.h"

namespace jobs {
namespace {

// The front end ends as the test says, and leaves the request it is given
// in the folder its DVPARM assignment leads to.
class PlayedSteps : public Steps {
 public:
  explicit PlayedSteps(procedures::testing::TestHost* host) : host_(host) {}
  StepEnd end;
  std::string request;
  std::string folder;
  std::vector<std::string> arguments;
  StepEnd run(const std::string&, const std::vector<std::string>& given) override {
    arguments = given;
    if (!request.empty()) host_->memory.files[folder + "/DVPARM.DAT"] = request;
    return end;
  }
  bool interrupted() const override { return false; }

 private:
  procedures::testing::TestHost* host_;
};

const Job kDivide{"divide-job", "divide-prompt", {"DVPARM", "DIV2", "DIV3"}};

// The job reads a request only from a front end that accepted one, and its
// work files are led into the private folder unless the operator assigned
// them.
TEST(Job, TakesTheRequestOnlyFromAFrontEndThatAcceptedOne) {
  struct {
    const char* name;
    StepEnd end;
    const char* request;
    int status;
    bool given;
  } cases[] = {
      {"a request", {0, false}, "BIG.DAT", 0, true},
      {"option 99", {0, false}, "", 0, false},
      {"the front end fails", {4, false}, "", 4, false},
      {"the keys ran out", {0, true}, "", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    procedures::testing::TestHost host;
    std::unique_ptr<WorkFolder> folder;
    ASSERT_TRUE(WorkFolder::make(host, {host.temporary_folder()}, 0, &folder).ok());
    PlayedSteps steps(&host);
    steps.end = c.end;
    steps.request = c.request;
    steps.folder = folder->path();
    Request request;
    EXPECT_EQ(run_front_end(kDivide, {"DIV2=JOB.BAT"}, "DIV2=JOB.BAT", folder->path(), 'W', host, steps, &request),
              c.status);
    EXPECT_EQ(request.given, c.given);
    EXPECT_EQ(steps.arguments,
              (std::vector<std::string>{"DIV2=JOB.BAT", "DVPARM=W:DVPARM.DAT", "DIV2=W:DIV2.DAT", "DIV3=W:DIV3.DAT"}));
  }
}

TEST(Job, RefusesAnAssignmentOfTheRequest) {
  procedures::testing::TestHost host;
  PlayedSteps steps(&host);
  Request request;
  EXPECT_EQ(run_front_end(kDivide, {"DVPARM=MINE.DAT"}, "DVPARM=MINE.DAT", "/nowhere", 'W', host, steps, &request), 1);
  EXPECT_TRUE(steps.arguments.empty());
}

}  // namespace
}  // namespace jobs
