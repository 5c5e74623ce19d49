#pragma once
// Reading a page call's JSON arguments. A missing key, a value of another type or a raw
// body in place of the JSON object fails the call with a text that names the command and
// the key, before the command does anything.
#include <string>
#include <string_view>

#include "core/bridge_call.h"

namespace brv {

// The string under key; throws std::invalid_argument with the text otherwise.
std::string string_argument(const BridgeCall& call, std::string_view key);

}  // namespace brv
