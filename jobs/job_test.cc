#include "jobs/job.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "procedures/testing/test_host.h"

namespace jobs {
namespace {

// Each step ends as the test says, by the program's name and first argument.
class PlayedSteps : public Steps {
 public:
  std::map<std::string, StepEnd> ends;
  std::vector<std::string> run_;
  StepEnd run(const std::string& program, const std::vector<std::string>& arguments) override {
    std::string step = program + (arguments.empty() ? "" : " " + arguments.front());
    run_.push_back(step);
    auto end = ends.find(step);
    return end == ends.end() ? StepEnd{} : end->second;
  }
  bool interrupted() const override { return false; }
};

const Job kDivide{"divide-job", "divide-prompt", {"DIV3", "DIV2"}};

// The job ends with the status of the step that failed, and runs nothing
// after it.
TEST(Job, EndsWithTheStatusOfTheStepThatFailed) {
  const std::string front = "/suite/divide-prompt", div3 = "/suite/run-command-file DIV3.DAT",
                    div2 = "/suite/run-command-file DIV2.DAT";
  struct {
    const char* name;
    std::map<std::string, StepEnd> ends;
    int status;
    std::vector<std::string> run;
    bool empty_div3 = false;
  } cases[] = {
      {"all run", {}, 0, {front, div3, div2}},
      {"an empty command file starts nothing", {}, 0, {front, div2}, true},
      {"the second command file fails", {{div2, {4, false}}}, 4, {front, div3, div2}},
      {"the first command file fails", {{div3, {1, false}}}, 1, {front, div3}},
      {"the front end fails", {{front, {2, false}}}, 2, {front}},
      {"the keys ran out", {{front, {0, true}}}, 1, {front}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    procedures::testing::TestHost host;
    if (c.empty_div3) host.memory.files["DIV3.DAT"] = "";
    PlayedSteps steps;
    steps.ends = c.ends;
    EXPECT_EQ(run_steps(kDivide, {}, "", host, steps), c.status);
    EXPECT_EQ(steps.run_, c.run);
  }
}

}  // namespace
}  // namespace jobs
