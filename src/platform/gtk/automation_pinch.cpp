/*
 * Turns a text message from the page into a touchpad pinch event in GDK's queue.
 * accept_test_pinches registers the message handler and connects it to on_test_pinch, which parses
 * the text, makes sure that the view has a window, and then builds and queues the event. A message
 * that fails either check is only logged.
 */
#include "platform/gtk/automation_pinch.h"

#include <array>
#include <charconv>
#include <string>

namespace brv {
namespace {

constexpr const char* kHandlerName = "brvTestPinch";

// "phase scale‰ x y" as four whole numbers; false for anything else.
bool parse_pinch(const std::string& text, std::array<int, 4>& values) {
  const char* position = text.data();
  const char* end = text.data() + text.size();
  for (int& value : values) {
    while (position < end && *position == ' ') ++position;
    // from_chars stops at the first character that does not fit, so "1 1250 300 200" gives four
    // values, while "1.5" fails at the point when the second number is read. Trailing characters,
    // even a space, fail the final comparison.
    auto [next, error] = std::from_chars(position, end, value);
    if (error != std::errc()) return false;
    position = next;
  }
  return position == end;
}

void on_test_pinch(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(message));
  std::array<int, 4> values{};
  const bool parsed = parse_pinch(text, values);
  g_free(text);
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
  if (!parsed || !window) {
    g_warning("test pinch refused: expected \"phase scale x y\" over a shown view");
    return;
  }
  const auto [phase, permille, x, y] = values;
  GdkEvent* event = gdk_event_new(GDK_TOUCHPAD_PINCH);
  // The event needs its own reference to the window, because gdk_event_free releases one.
  event->touchpad_pinch.window = GDK_WINDOW(g_object_ref(window));
  event->touchpad_pinch.send_event = TRUE;
  // Every phase other than 0 and 1 counts as the end.
  event->touchpad_pinch.phase = phase == 0   ? GDK_TOUCHPAD_GESTURE_PHASE_BEGIN
                                : phase == 1 ? GDK_TOUCHPAD_GESTURE_PHASE_UPDATE
                                             : GDK_TOUCHPAD_GESTURE_PHASE_END;
  event->touchpad_pinch.n_fingers = 2;
  event->touchpad_pinch.time = GDK_CURRENT_TIME;
  // 1250 becomes a scale of 1.25; the floating-point divisor keeps the fraction.
  event->touchpad_pinch.scale = permille / 1000.0;
  event->touchpad_pinch.x = x;
  event->touchpad_pinch.y = y;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  // GDK queues a copy, so this event is still ours to free.
  gdk_event_put(event);
  gdk_event_free(event);
}

}  // namespace

void accept_test_pinches(WebKitUserContentManager* content_manager, WebKitWebView* view) {
  webkit_user_content_manager_register_script_message_handler(content_manager, kHandlerName);
  // The signal's detail repeats the text of kHandlerName; the two must change together or no
  // message arrives.
  g_signal_connect(content_manager, "script-message-received::brvTestPinch", G_CALLBACK(on_test_pinch), view);
}

}  // namespace brv
