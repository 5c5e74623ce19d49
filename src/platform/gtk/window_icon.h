#pragma once

namespace brv {

// Makes the bundle's 128 px icon, compiled into the executable, every window's icon.
void set_default_window_icon();

}  // namespace brv
