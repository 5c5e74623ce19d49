#pragma once
#include <webkit2/webkit2.h>

namespace brv {

// Test builds: the page tests pinch as a touchpad would, since no X test device can. The
// page posts "phase scale‰ x y" (phase 0 begin, 1 update, 2 end; whole numbers) to the
// handler "brvTestPinch", and the host puts a touchpad pinch event over the view into
// GDK's queue, where it takes the way of a real one.
void accept_test_pinches(WebKitUserContentManager* content_manager, WebKitWebView* view);

}  // namespace brv
