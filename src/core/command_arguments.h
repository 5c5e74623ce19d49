#pragma once
// Reading a page call's arguments the way the shell does: each by its exact key, of the
// type the command declares; a failure names the command and the key.
#include <string>
#include <string_view>

#include "core/bridge_call.h"

namespace brv {

// The text argument key of a JSON argument object; std::invalid_argument with the shell's
// text when the call carries a raw body, lacks the key, or holds another type there.
std::string string_argument(const BridgeCall& call, std::string_view key);

}  // namespace brv
