/*
 * Feeds WebProcessRecovery made-up sequences of process ends and compares its answers, without
 * waiting in real time. steps_after() turns each answer into a word or a message; the tests check
 * those lists against the limit on reloads and the two languages.
 */
#include "core/web_process_recovery.h"

#include <gtest/gtest.h>

#include <vector>

namespace brv {
namespace {

using Clock = WebProcessRecovery::Clock;
constexpr auto kCrashed = WebProcessEnd::crashed;
constexpr auto kMemory = WebProcessEnd::exceeded_memory_limit;
constexpr auto kProgram = WebProcessEnd::ended_by_program;

struct End {
  WebProcessEnd why;
  int second;
};

// What the window did, one word per end: "reload", "leave" or the text it gave up with.
std::vector<std::string> steps_after(const std::vector<End>& ends, bool german = true) {
  // A new object for each call: its count carries over between the ends of one sequence, not into
  // the next.
  WebProcessRecovery recovery("index.html", german);
  std::vector<std::string> steps;
  for (const auto& end : ends) {
    auto step = recovery.after(end.why, Clock::time_point(std::chrono::seconds(end.second)));
    if (auto* reload = std::get_if<ReloadPage>(&step)) {
      EXPECT_EQ(reload->address, "brv://app/index.html?restarted");
      steps.push_back("reload");
    } else if (auto* gave_up = std::get_if<GiveUpPage>(&step)) {
      steps.push_back(gave_up->text);
    } else {
      steps.push_back("leave");
    }
  }
  return steps;
}

const std::string kGaveUp = "Die Seite ist wiederholt abgestürzt und wird nicht mehr neu geladen. Bitte Brelvane neu starten.";

struct Case {
  const char* name;
  std::vector<End> ends;
  std::vector<std::string> steps;
};

TEST(WebProcessRecovery, ReloadsAfterCrashesAndMemoryKillsAndGivesUpOnACrashLoop) {
  // Three reloads are allowed within 60 seconds. With ends at 0, 30, 59, 60 and 61, the reload at
  // 0 no longer counts at 60, which leaves two and allows another; at 61 those at 30, 59 and 60
  // make three, so it gives up. After giving up, even an end at 600 is left alone.
  const std::vector<Case> cases = {
      {"a crash and a memory kill reload the page", {{kCrashed, 0}, {kMemory, 5}}, {"reload", "reload"}},
      {"an end the program asked for is left alone", {{kProgram, 0}}, {"leave"}},
      {"ends the program asked for do not count towards the limit",
       {{kProgram, 0}, {kProgram, 1}, {kProgram, 2}, {kCrashed, 3}, {kCrashed, 4}, {kCrashed, 5}},
       {"leave", "leave", "leave", "reload", "reload", "reload"}},
      {"the fourth end within a minute gives up, and it stays given up",
       {{kCrashed, 0}, {kCrashed, 1}, {kMemory, 2}, {kCrashed, 3}, {kCrashed, 600}},
       {"reload", "reload", "reload", kGaveUp, "leave"}},
      {"a reload a full minute old no longer counts",
       {{kCrashed, 0}, {kCrashed, 30}, {kCrashed, 59}, {kCrashed, 60}, {kCrashed, 61}},
       {"reload", "reload", "reload", "reload", kGaveUp}},
      {"crashes a minute apart reload for ever",
       {{kCrashed, 0}, {kCrashed, 60}, {kCrashed, 120}, {kCrashed, 180}, {kCrashed, 240}},
       {"reload", "reload", "reload", "reload", "reload"}},
  };
  // Does not stop at a mismatch, so the remaining cases still run.
  for (const auto& c : cases) EXPECT_EQ(steps_after(c.ends), c.steps) << c.name;
}

TEST(WebProcessRecovery, GivesUpInTheDesktopsLanguage) {
  // Four ends at the same second are enough, since it is the fourth that gives up; back() is then
  // the message.
  const std::vector<End> loop = {{kCrashed, 0}, {kCrashed, 0}, {kCrashed, 0}, {kCrashed, 0}};
  EXPECT_EQ(steps_after(loop, false).back(), "The page crashed repeatedly and is no longer reloaded. Please restart Brelvane.");
  EXPECT_EQ(steps_after(loop, true).back(), kGaveUp);
}

}  // namespace
}  // namespace brv
