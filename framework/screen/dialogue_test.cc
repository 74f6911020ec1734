// The dialogue loop on a real display file and a scripted keyboard: which
// steps of the front end run, in which order, and what the screen shows.
#include "framework/screen/dialogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "framework/console/scripted_console.h"
#include "framework/cycle/program.h"
#include "framework/files/file_system-posix.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

constexpr int kOptionFound = 50;
constexpr int kInvalidOption = 27;

// A front end whose screen is the record code and the option. Its steps
// leave their letters in `log`: D for a display (with the message shown),
// L for the end line, R for a request, accepted as `accepts` says in turn.
class DialogueProgram : public Program, private DialogueSteps {
 public:
  DialogueProgram() {
    load_text(options_.element(1), "01");
    load_text(options_.element(2), "99");
    screen.record_types = {RecordType{{IdTest{1, IdKind::kCharEqual, '1'}}, 0, [this](Run& run, const char* record) {
                                        run.take_in_numeric(record, 2, 2, option_);
                                      }}};
  }
  std::vector<File*> files() override { return {&screen}; }
  void detail_calculations(Run& run) override {
    run_dialogue(run, screen,
                 {option_, message_, first_display_, options_, invalid_option_message_, kOptionFound, kInvalidOption},
                 *this);
  }

  DisplayFile screen{"DIALOG", 3};
  std::deque<bool> accepts;
  std::string log;
  long long option() { return whole_value(option_); }

 private:
  void display(Run& run) override {
    std::string shown(message_.view());
    shown.erase(shown.find_last_not_of(' ') + 1);
    log += shown.empty() ? "D " : "D(" + shown + ") ";
    fill(screen.record_area(), 3, ' ');
    place(screen.record_area(), 1, option_);
    screen.write(run, "COPY");
  }
  void leave(Run&) override { log += "L "; }
  bool request(Run&) override {
    log += "R ";
    bool accepted = !accepts.empty() && accepts.front();
    if (!accepts.empty()) accepts.pop_front();
    return accepted;
  }

  Number<2> option_;
  Chars<40> message_;
  Chars<1> first_display_;
  Array<2, 2, 0> options_;
  Chars<40> invalid_option_message_{"INVALID OPTION"};
};

TEST(DialogueTest, RunsTheStepsOfEachOptionUntilTheRunIsToEnd) {
  struct Case {
    const char* name;
    const char* keys;  // "\x04" is eokbd
    std::deque<bool> accepts;
    std::string log;
    bool invalid_option_on;
  };
  // clang-format off
  const Case kCases[] = {
      {"option 1 shown first and accepted", "\r", {true}, "D R ", false},
      {"99 on the first display", "99\r", {}, "D L ", false},
      {"a refused request shows the screen again", "\r\r", {false, true}, "D R D R ", false},
      {"an invalid option and its message, then 99", "03\r99\r", {}, "D D(INVALID OPTION) L ", true},
      {"the invalid-option indicator stays on", "03\r01\r", {true}, "D D(INVALID OPTION) R ", true},
      {"end of input leaves", "\x04", {}, "D L ", false},
      {"end of input after a refused request", "\r\x04", {false}, "D R D L ", false},
  };
  // clang-format on
  const fs::path dir = fs::temp_directory_path() / ("dialogue-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "DIALOG.FMT") << "format COPY\n  input 1 80 1 text=\"1\" protect hidden\n  input 2 1 2\nend\n";
  for (const Case& c : kCases) {
    std::unique_ptr<FileSystem> files = make_posix_file_system({});
    ScriptedConsole console(c.keys);
    Platform platform;
    platform.console = &console;
    platform.file_system = files.get();
    platform.search_path = dir.string();
    DialogueProgram program;
    program.accepts = c.accepts;
    fw::Run run{program, platform};
    program.screen.open(run);
    program.detail_calculations(run);
    EXPECT_EQ(program.log, c.log) << c.name;
    EXPECT_EQ(program.option(), 99) << c.name;
    EXPECT_TRUE(run.on(ind::kLastRecord)) << c.name;
    EXPECT_EQ(run.on(kInvalidOption), c.invalid_option_on) << c.name;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fw
