/*
 * Drives the critical error prompt with scripted keys in place of an operator. It checks the
 * answer each key gives, that the flush comes before the text, and how with_device_retry repeats a
 * call. The failures are made by FsStatus::critical_error, so no device is needed.
 */
#include "framework/files/device_error.h"

#include <gtest/gtest.h>

#include "framework/console/scripted_console.h"
#include "framework/unwind.h"

namespace fw {
namespace {

enum class Answer { kRetry, kIgnore, kCancel };

// Turns the three ways out of retry (true, false, CancelRun) into one value to compare. With no
// keys the script is at its end at once, which counts as cancelling.
Answer answer_to(std::string_view keys) {
  ScriptedConsole console(keys);
  ConsoleCriticalErrorPrompt prompt(&console, nullptr);
  try {
    return prompt.retry(FsStatus::critical_error()) ? Answer::kRetry : Answer::kIgnore;
  } catch (const CancelRun&) {
    return Answer::kCancel;
  }
}

TEST(CriticalErrorPromptTest, OneKeyDecides) {
  // clang-format off
  const std::pair<const char*, Answer> kKeys[] = {
      {"C", Answer::kCancel}, {"c", Answer::kCancel}, {"I", Answer::kIgnore}, {"i", Answer::kIgnore},
      {"R", Answer::kRetry},  {"0", Answer::kRetry},  {"\r", Answer::kRetry}, {"", Answer::kCancel},
  };
  // clang-format on
  for (auto [keys, answer] : kKeys) EXPECT_EQ(answer_to(keys), answer) << "keys '" << keys << "'";
}

TEST(CriticalErrorPromptTest, OtherFilesAreWrittenOutBeforeTheTextShows) {
  ScriptedConsole console("I");
  std::vector<std::string> events;
  // The callback notes how many lines the console has logged so far; "flush 0" shows that it ran
  // before any text.
  ConsoleCriticalErrorPrompt prompt(&console,
                                    [&] { events.push_back("flush " + std::to_string(console.log().size())); });
  prompt.retry(FsStatus::critical_error());
  EXPECT_EQ(events, std::vector<std::string>{"flush 0"});
  ASSERT_GE(console.log().size(), 1u);
  EXPECT_EQ(console.log()[0], "24| Critical error, hit C(ancel), I(gnore), or any key to retry");
}

TEST(CriticalErrorPromptTest, RetriesUntilTheCallSucceedsOrIsIgnored) {
  // 'x' and 'y' each ask for another try and 'I' ends the loop, so the call is made three times.
  ScriptedConsole console("xyI");
  ConsoleCriticalErrorPrompt prompt(&console, nullptr);
  int calls = 0;
  FsStatus status = with_device_retry(&prompt, [&] {
    ++calls;
    return FsStatus::critical_error();
  });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(status.error, dos::kFailOnCriticalError);
  // The ignored error comes back as an ordinary failure, so the caller does not treat it as
  // critical again.
  EXPECT_FALSE(status.critical);

  calls = 0;
  ScriptedConsole again("x");
  ConsoleCriticalErrorPrompt retry(&again, nullptr);
  // Fails on the first call only; the single key 'x' is enough for the second, which succeeds.
  status = with_device_retry(&retry, [&] { return ++calls == 1 ? FsStatus::critical_error() : FsStatus::success(); });
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace fw
