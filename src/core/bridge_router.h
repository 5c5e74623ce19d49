#pragma once
#include "core/bridge_call.h"
#include "core/command_authority.h"
#include "core/dispatcher.h"

namespace brv {

// What the shell does with every page call: refuse the shell's own commands (the page has
// no grants), hand the rest to the dispatcher, and answer unknown names as not found.
void route_bridge_call(const CommandAuthority& authority, Dispatcher& dispatcher, BridgeCall call,
                       Responder respond);

}  // namespace brv
