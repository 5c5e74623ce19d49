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

// A message {id, command, args} as read: the id under which its answer goes back, and the
// call it names or the text that the call is answered with when the message is no such
// JSON text or nests too deep.
struct BridgeMessage {
  std::string id;  // empty when the message carries no id as a non-empty string: no answer can reach its sender
  std::variant<BridgeCall, std::string> call;
};

BridgeMessage read_bridge_message(std::string_view json);

}  // namespace brv
