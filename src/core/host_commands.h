#pragma once
#include "core/dispatcher.h"
#include "core/update_command.h"

namespace brv {

// Adds the commands the page may call to the dispatcher.
void register_host_commands(Dispatcher& dispatcher, UpdatePlatform& updates);

}  // namespace brv
