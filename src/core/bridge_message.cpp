#include "core/bridge_message.h"

#include <optional>

namespace brv {
namespace {

constexpr std::string_view kReplacementEscape = "\\ufffd";
constexpr std::string_view kMalformed = "malformed bridge call";

// The UTF-16 code unit of the escape \uXXXX at position, if there is one.
std::optional<unsigned> unicode_escape_at(std::string_view json, std::size_t position) {
  if (position + 6 > json.size() || json[position] != '\\' || json[position + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (char digit : json.substr(position + 2, 4)) {
    unit <<= 4;
    if (digit >= '0' && digit <= '9') unit |= unsigned(digit - '0');
    else if (digit >= 'a' && digit <= 'f') unit |= unsigned(digit - 'a' + 10);
    else if (digit >= 'A' && digit <= 'F') unit |= unsigned(digit - 'A' + 10);
    else return std::nullopt;
  }
  return unit;
}

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The message's id, if it is a non-empty string.
std::string call_id(const Json& message) {
  if (!message.is_object()) return {};
  auto id = message.find("id");
  return id != message.end() && id->is_string() ? id->get<std::string>() : std::string();
}

}  // namespace

std::string replace_lone_surrogate_escapes(std::string_view json) {
  std::string repaired;
  repaired.reserve(json.size());
  std::size_t position = 0;
  while (position < json.size()) {
    if (json[position] != '\\' || position + 1 == json.size()) {
      repaired += json[position++];
      continue;
    }
    auto unit = unicode_escape_at(json, position);
    if (!unit) {  // any other escape, \\ included, is copied whole so its second character is never read as a start
      repaired.append(json.substr(position, 2));
      position += 2;
      continue;
    }
    auto next = unicode_escape_at(json, position + 6);
    if (is_high_surrogate(*unit) && next && is_low_surrogate(*next)) {
      repaired.append(json.substr(position, 12));
      position += 12;
    } else {
      repaired.append(is_high_surrogate(*unit) || is_low_surrogate(*unit) ? kReplacementEscape : json.substr(position, 6));
      position += 6;
    }
  }
  return repaired;
}

BridgeMessage read_bridge_message(std::string_view json) {
  // The parser itself keeps its nesting on the heap; what lies deeper than the bound is
  // dropped while parsing, so no deep value is ever built, and the levels above it (the id
  // among them) are still read.
  bool too_deep = false;
  auto bounded = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    bool deeper = opens && depth >= kMaxMessageDepth;
    too_deep = too_deep || deeper;
    return !deeper;
  };
  Json message = Json::parse(replace_lone_surrogate_escapes(json), bounded, false);
  BridgeMessage read{call_id(message), std::string(kMalformed)};
  if (too_deep) {
    read.call = std::string(kMalformed) + ": nested deeper than " + std::to_string(kMaxMessageDepth) + " levels";
    return read;
  }
  if (!message.is_object()) return read;
  auto command = message.find("command");
  if (command == message.end() || !command->is_string()) return read;
  auto args = message.find("args");
  read.call = BridgeCall{command->get<std::string>(), args == message.end() ? Json::object() : std::move(*args)};
  return read;
}

}  // namespace brv
