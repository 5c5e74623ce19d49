#include "core/automation_commands.h"

#include <sodium.h>

#include <array>

namespace brv {
namespace {

std::string sha256_hex(const RawBody& bytes) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return hex.data();
}

const Json& json_argument(const BridgeCall& call) {
  if (!std::holds_alternative<Json>(call.argument))
    throw std::invalid_argument("command " + call.command + " expects a JSON argument object");
  return std::get<Json>(call.argument);
}

}  // namespace

void register_automation_commands(Dispatcher& dispatcher) {
  dispatcher.add("automation_echo", Dispatcher::Runs::InCall,
                 [](const BridgeCall& call) { return BridgeAnswer::success(json_argument(call)); });
  dispatcher.add("automation_fail", Dispatcher::Runs::InCall, [](const BridgeCall& call) {
    return BridgeAnswer::failure(json_argument(call).value("text", std::string()));
  });
  dispatcher.add("automation_digest", Dispatcher::Runs::OnAsyncRuntime, [](const BridgeCall& call) {
    if (!std::holds_alternative<RawBody>(call.argument))
      return BridgeAnswer::failure("command automation_digest expects a raw body");
    const auto& bytes = std::get<RawBody>(call.argument);
    return BridgeAnswer::success(Json{{"length", bytes.size()}, {"sha256", sha256_hex(bytes)}});
  });
}

}  // namespace brv
