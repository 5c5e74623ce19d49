#pragma once
#include <webkit2/webkit2.h>

namespace brv {

// WebKitGTK magnifies the whole page on a touchpad pinch and never shows the gesture to the
// page; the host takes the view's pinches before GTK delivers them and hands each to the
// page as Ctrl-wheel steps, which zoom the waveform.
void forward_pinches_to_page(WebKitWebView* view);

}  // namespace brv
