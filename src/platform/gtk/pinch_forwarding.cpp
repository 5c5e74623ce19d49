/*
 * Stands in front of GTK's event delivery for the whole program. Every event reaches handle_event,
 * which passes it on to GTK unless it is a touchpad pinch on the view. Those pinches become script
 * text that is run in the page.
 */
#include "platform/gtk/pinch_forwarding.h"

#include "core/pinch_wheel.h"

namespace brv {
namespace {

struct PinchTarget {
  WebKitWebView* view;
  PinchToWheel pinch;
};

PinchPhase phase_of(GdkTouchpadGesturePhase phase) {
  switch (phase) {
    case GDK_TOUCHPAD_GESTURE_PHASE_BEGIN:
      return PinchPhase::Begin;
    case GDK_TOUCHPAD_GESTURE_PHASE_UPDATE:
      return PinchPhase::Update;
    case GDK_TOUCHPAD_GESTURE_PHASE_END:
      return PinchPhase::End;
    case GDK_TOUCHPAD_GESTURE_PHASE_CANCEL:
      return PinchPhase::Cancel;
  }
  // The phase arrives through a cast, so a value outside the enumeration counts as a cancelled
  // pinch.
  return PinchPhase::Cancel;
}

void handle_event(GdkEvent* event, gpointer data) {
  auto& target = *static_cast<PinchTarget*>(data);
  if (event->type != GDK_TOUCHPAD_PINCH || gtk_get_event_widget(event) != GTK_WIDGET(target.view)) {
    gtk_main_do_event(event);
    return;
  }
  const GdkEventTouchpadPinch& pinch = event->touchpad_pinch;
  // target.pinch lasts from one event to the next. When it gives no script, the pinch is still
  // kept from GTK.
  if (auto script = target.pinch.on_pinch(phase_of(static_cast<GdkTouchpadGesturePhase>(pinch.phase)), pinch.scale,
                                          pinch.x, pinch.y)) {
    webkit_web_view_evaluate_javascript(target.view, script->c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace

void forward_pinches_to_page(WebKitWebView* view) {
  // GDK has one event handler at a time: a further call would replace this one and free its
  // target.
  gdk_event_handler_set(handle_event, new PinchTarget{view, {}},
                        [](gpointer data) { delete static_cast<PinchTarget*>(data); });
}

}  // namespace brv
