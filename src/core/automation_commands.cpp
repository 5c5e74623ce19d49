/*
 * Registers three commands that exercise the bridge: one returns its JSON argument, one fails with
 * a text from its argument, and one returns the length and SHA-256 of a raw body. Only the digest,
 * which has to read a whole body, is registered for the async runtime.
 */
#include "core/automation_commands.h"

#include <sodium.h>

#include <array>
#include <vector>

namespace brv {
namespace {

// Hashes the body as it is read, so a large body is never held whole.
Json length_and_sha256(ByteSource& body) {
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<std::uint8_t> chunk(1 << 20);
  std::size_t length = 0;
  while (std::size_t count = body.read(chunk)) {
    // A read may fill only part of the chunk, so just count bytes are hashed; a count of 0 ends
    // the loop.
    crypto_hash_sha256_update(&state, chunk.data(), count);
    length += count;
  }
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  // Two digits for each of the 32 bytes and the closing NUL, 65 characters.
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return Json{{"length", length}, {"sha256", hex.data()}};
}

// The reference points into the call and is valid only as long as it.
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
    // A wrong argument becomes a failure answer here, where json_argument throws.
    if (!std::holds_alternative<RawBody>(call.argument))
      return BridgeAnswer::failure("command automation_digest expects a raw body");
    return BridgeAnswer::success(length_and_sha256(*std::get<RawBody>(call.argument)));
  });
}

}  // namespace brv
