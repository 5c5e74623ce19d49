#include "core/bridge_router.h"

namespace brv {

void route_bridge_call(const CommandAuthority& authority, Dispatcher& dispatcher, BridgeCall call,
                       Responder respond) {
  if (authority.is_shell_command(call.command)) {
    respond(BridgeAnswer::failure(acl_refusal_text(call.command)));
    return;
  }
  std::string command = call.command;
  // invoke_handler leaves respond untouched when it declines the call.
  if (!dispatcher.invoke_handler(std::move(call), respond)) respond(BridgeAnswer::failure(command_not_found_text(command)));
}

}  // namespace brv
