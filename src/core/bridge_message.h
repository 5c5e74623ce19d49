#pragma once
// The JSON text of a page call as the message channel delivers it.
#include <string>
#include <string_view>
#include <variant>

#include "core/bridge_call.h"

namespace brv {

// The deepest nesting of arrays and objects that a message may hold, its own envelope
// included. Copying, printing and comparing a JSON value recurse once per level, so the
// page must not choose the depth; no command's arguments come near this.
inline constexpr int kMaxMessageDepth = 256;

// A page string may hold a lone UTF-16 surrogate, which JSON.stringify writes as a \u
// escape that no JSON parser accepts. Each such escape becomes U+FFFD, so that the call
// still arrives; everything else is left as it is.
std::string replace_lone_surrogate_escapes(std::string_view json);

// The call that a message {command, args} names, or the text that the page's call is
// answered with when the message is no such JSON text or nests too deep.
std::variant<BridgeCall, std::string> read_bridge_message(std::string_view json);

}  // namespace brv
