#pragma once
// Which desktop session a start belongs to, as a piece of a file name: one running instance
// per user and display, so that a start on another display of the same user (another X or
// Wayland session) opens its own window instead of handing over to one it cannot see.
#include <string>

namespace brv {

// The Wayland display when it is set, else the X display without its screen number (":0.0"
// and ":0" are one display); empty when neither is set. The kind comes first ("wayland-",
// "x11-") so that the two never meet. Every byte but an ASCII letter, a digit and "-"
// becomes "_" and two hex digits, so the key names one file in the folder whatever the
// value holds ("/", ".."), and two values never share a key. A key too long for a socket
// path keeps its start and ends in a hash of the whole value.
std::string display_key(const char* wayland_display, const char* x_display);

}  // namespace brv
