#pragma once
#include "core/dispatcher.h"

namespace brv {

// Test builds only: commands through which the page tests exercise the bridge itself —
// a JSON answer, a plain-text rejection, and a raw body checked by its SHA-256.
void register_automation_commands(Dispatcher& dispatcher);

}  // namespace brv
