#pragma once
#include "core/dispatcher.h"

namespace brv {

// Adds the commands the page may call to the dispatcher.
void register_host_commands(Dispatcher& dispatcher);

}  // namespace brv
