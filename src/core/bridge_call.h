#pragma once
// One call from the page to the host, and its answer.
#include <functional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/byte_source.h"

namespace brv {

using Json = nlohmann::json;

// Numbers the page loads the shell committed in its view, 0 before the first.
using PageLoad = unsigned;

struct BridgeCall {
  std::string command;
  // A JSON argument object, or the raw body the page sent, still unread.
  std::variant<Json, RawBody> argument;
  // The page load that made the call.
  PageLoad page = 0;
};

// A command answers a JSON value or a plain error text, never a code.
struct BridgeAnswer {
  bool ok = true;
  Json value;
  std::string error;

  static BridgeAnswer success(Json value) { return {true, std::move(value), {}}; }
  static BridgeAnswer failure(std::string text) { return {false, nullptr, std::move(text)}; }

  // The envelope the page bridge script unpacks: {"ok": value} or {"error": text}.
  Json envelope() const { return ok ? Json{{"ok", value}} : Json{{"error", error}}; }
};

// Delivers the answer of one call; the platform calls it on its main thread.
using Responder = std::function<void(BridgeAnswer)>;

}  // namespace brv
