#pragma once
#include <optional>
#include <string>

namespace brv {

enum class PinchPhase { Begin, Update, End, Cancel };

// A touchpad pinch reaches the page as browsers report one: Ctrl-wheel steps at the
// pointer, deltaY = −100 × ln(scale change), negative when the fingers spread. So the page
// zooms whatever it zooms by Ctrl-wheel (the waveform) and the web view never magnifies
// the page. One instance follows the pinches of one view, one gesture at a time.
class PinchToWheel {
 public:
  // The page script for one pinch event (scale: since the gesture began; x, y: CSS pixels
  // in the view), or nothing when the event changes nothing.
  std::optional<std::string> on_pinch(PinchPhase phase, double scale, double x, double y);

 private:
  double last_scale_ = 1.0;
};

// The script that dispatches one cancelable Ctrl-wheel step on the element at (x, y).
std::string ctrl_wheel_script(double x, double y, double delta_y);

}  // namespace brv
