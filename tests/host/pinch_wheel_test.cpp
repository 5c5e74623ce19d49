/*
 * Feeds pinch events to the converter and reads the wheel step back out of the script it returns.
 * The converter remembers the last scale between events, and the step is -100 times the natural
 * logarithm of the new scale over that one, so zooming in gives a negative deltaY. The last test
 * checks the script's text itself.
 */
#include "core/pinch_wheel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <regex>

namespace brv {
namespace {

// EXPECT_TRUE does not leave the function, so a script without a deltaY goes on to stod with an
// empty match, which throws std::invalid_argument and fails the test.
double delta_of(const std::string& script) {
  std::smatch match;
  EXPECT_TRUE(std::regex_search(script, match, std::regex(R"(deltaY: (-?[0-9.e+-]+) \})")));
  return std::stod(match[1]);
}

TEST(PinchToWheel, SpreadingZoomsInAndPinchingZoomsOutByTheScaleChangeSinceTheLastEvent) {
  PinchToWheel pinch;
  EXPECT_FALSE(pinch.on_pinch(PinchPhase::Begin, 1.0, 10, 20));
  const auto spread = pinch.on_pinch(PinchPhase::Update, 1.25, 10, 20);
  ASSERT_TRUE(spread);
  EXPECT_NEAR(delta_of(*spread), -100 * std::log(1.25), 1e-9);
  // The next event counts from 1.25, not from the gesture's start.
  const auto further = pinch.on_pinch(PinchPhase::Update, 1.5, 10, 20);
  ASSERT_TRUE(further);
  EXPECT_NEAR(delta_of(*further), -100 * std::log(1.5 / 1.25), 1e-9);
  // From 1.5 to 0.75 the ratio is 0.5, and -100 * ln 0.5 is about +69.3.
  const auto back = pinch.on_pinch(PinchPhase::Update, 0.75, 10, 20);
  ASSERT_TRUE(back);
  EXPECT_NEAR(delta_of(*back), 100 * std::log(2.0), 1e-9);
}

TEST(PinchToWheel, AnEventWithoutChangeOrWithoutUsableScaleGivesNothing) {
  PinchToWheel pinch;
  // Scale 1 equals the starting scale, so its step is 0; the four below have no finite logarithm.
  EXPECT_FALSE(pinch.on_pinch(PinchPhase::Update, 1.0, 0, 0));
  EXPECT_FALSE(pinch.on_pinch(PinchPhase::Update, 0.0, 0, 0));
  EXPECT_FALSE(pinch.on_pinch(PinchPhase::Update, -2.0, 0, 0));
  EXPECT_FALSE(pinch.on_pinch(PinchPhase::Update, NAN, 0, 0));
  EXPECT_FALSE(pinch.on_pinch(PinchPhase::Update, INFINITY, 0, 0));
}

TEST(PinchToWheel, EveryGestureStartsAgainFromScaleOne) {
  for (auto ending : {PinchPhase::End, PinchPhase::Cancel}) {
    PinchToWheel pinch;
    ASSERT_TRUE(pinch.on_pinch(PinchPhase::Update, 2.0, 0, 0));
    EXPECT_FALSE(pinch.on_pinch(ending, 2.0, 0, 0));
    EXPECT_FALSE(pinch.on_pinch(PinchPhase::Begin, 1.0, 0, 0));
    // Had 2.0 been kept from the first gesture, the ratio would be 1 and no script would come.
    const auto step = pinch.on_pinch(PinchPhase::Update, 2.0, 0, 0);
    ASSERT_TRUE(step);
    EXPECT_NEAR(delta_of(*step), -100 * std::log(2.0), 1e-9);
  }
}

TEST(PinchToWheel, TheScriptWheelsTheElementAtThePointerWithCtrlInAnyLocale) {
  // The host runs in the user's locale, where a decimal comma would break the script.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  // Built between the two setlocale calls, as the locale holds for the whole process. Where de_DE
  // is not installed, the checks run in the current locale.
  const std::string script = ctrl_wheel_script(12.5, 300, -22.25);
  if (german) std::setlocale(LC_NUMERIC, "C");
  EXPECT_NE(script.find("document.elementFromPoint(12.5, 300)"), std::string::npos) << script;
  EXPECT_NE(script.find("ctrlKey: true, clientX: 12.5, clientY: 300, deltaY: -22.25 }"), std::string::npos) << script;
  EXPECT_NE(script.find("cancelable: true"), std::string::npos);
}

}  // namespace
}  // namespace brv
