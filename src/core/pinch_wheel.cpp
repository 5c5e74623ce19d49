/*
 * Turns the running scale of a pinch into wheel steps, each sized by the change since the last
 * accepted event, and writes each step as page script.
 */
#include "core/pinch_wheel.h"

#include <array>
#include <charconv>
#include <cmath>

namespace brv {
namespace {

constexpr double kWheelPerScaleStep = 100.0;

// Numbers for a script: the C locale's point whatever the user's locale says.
std::string number(double value) {
  std::array<char, 64> text{};
  auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return "0";
  return std::string(text.data(), end);
}

}  // namespace

std::optional<std::string> PinchToWheel::on_pinch(PinchPhase phase, double scale, double x, double y) {
  // A gesture's scale starts at 1, so the other phases restore that starting point.
  if (phase != PinchPhase::Update) {
    last_scale_ = 1.0;
    return std::nullopt;
  }
  // The negated comparison also catches NaN, which would otherwise spoil last_scale_ for the
  // following events.
  if (!(scale > 0.0) || !std::isfinite(scale) || scale == last_scale_) return std::nullopt;
  // From 1 to 1.25 gives about -22.3, and back to 1 gives +22.3.
  const double delta_y = -kWheelPerScaleStep * std::log(scale / last_scale_);
  last_scale_ = scale;
  return ctrl_wheel_script(x, y, delta_y);
}

std::string ctrl_wheel_script(double x, double y, double delta_y) {
  const std::string cx = number(x);
  const std::string cy = number(y);
  return "(() => { const target = document.elementFromPoint(" + cx + ", " + cy +
         "); if (target) target.dispatchEvent(new WheelEvent('wheel', { bubbles: true, cancelable: true, "
         "composed: true, ctrlKey: true, clientX: " +
         cx + ", clientY: " + cy + ", deltaY: " + number(delta_y) + " })); })();";
}

}  // namespace brv
