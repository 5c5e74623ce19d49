#pragma once
// The JSON text of a page call as the message channel delivers it.
#include <string>
#include <string_view>

#include "core/bridge_call.h"

namespace brv {

// A page string may hold a lone UTF-16 surrogate, which JSON.stringify writes as a \u
// escape that no JSON parser accepts. Each such escape becomes U+FFFD, so that the call
// still arrives; everything else is left as it is.
std::string replace_lone_surrogate_escapes(std::string_view json);

// Parses the message; a discarded value when it is no JSON text even after the repair.
Json parse_bridge_message(std::string_view json);

}  // namespace brv
