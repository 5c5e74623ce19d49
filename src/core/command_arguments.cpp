#include "core/command_arguments.h"

#include <stdexcept>

namespace brv {

std::string string_argument(const BridgeCall& call, std::string_view key) {
  std::string named_key(key);
  if (!std::holds_alternative<Json>(call.argument))
    throw std::invalid_argument("invalid args `" + named_key + "` for command `" + call.command +
                                "`: expected a JSON argument object, got a raw bytes payload");
  const Json& arguments = std::get<Json>(call.argument);
  auto found = arguments.is_object() ? arguments.find(named_key) : arguments.end();
  if (found == arguments.end())
    throw std::invalid_argument("invalid args `" + named_key + "` for command `" + call.command +
                                "`: command " + call.command + " missing required key " + named_key);
  if (!found->is_string())
    throw std::invalid_argument("invalid args `" + named_key + "` for command `" + call.command +
                                "`: invalid type: " + std::string(found->type_name()) + ", expected a string");
  return found->get<std::string>();
}

}  // namespace brv
