/*
 * Checks the argument in stages, raw body, non-object, missing key, wrong type, and throws a text
 * for the first that fails; under the dispatcher that text becomes the call's answer.
 */
#include "core/command_arguments.h"

#include <stdexcept>

namespace brv {
namespace {

std::string named(const BridgeCall& call, std::string_view key) {
  return "command " + call.command + ", argument `" + std::string(key) + "`: ";
}

}  // namespace

std::string string_argument(const BridgeCall& call, std::string_view key) {
  if (!std::holds_alternative<Json>(call.argument))
    throw std::invalid_argument(named(call, key) + "expected a JSON object, but the call sent raw bytes");
  const Json& arguments = std::get<Json>(call.argument);
  // Without this check an array would be reported as a missing key, since find on a non-object
  // gives end().
  if (!arguments.is_object())
    throw std::invalid_argument(named(call, key) + "expected a JSON object, got " + arguments.type_name());
  auto found = arguments.find(key);
  if (found == arguments.end()) throw std::invalid_argument(named(call, key) + "missing required key");
  if (!found->is_string())
    throw std::invalid_argument(named(call, key) + "expected a string, got " + found->type_name());
  return found->get<std::string>();
}

}  // namespace brv
