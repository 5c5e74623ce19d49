/*
 * Picks a content type in two steps: the leading bytes of the body first, then the extension in
 * the path. A path ending in ".svg" skips the first step. The extension lookup has a fallback, so
 * there is no failure to handle. The returned views point at string literals and outlive the call.
 */
#include "core/mime.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace brv {
namespace {

struct Signature {
  std::string_view magic;
  std::string_view type;
};

constexpr std::array signatures{
    Signature{"\x89PNG\r\n\x1a\n", "image/png"},
    Signature{"wOF2", "font/woff2"},
};

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types_by_extension{{
    {"bin", "application/octet-stream"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

constexpr std::string_view fallback_type = "text/html";

std::optional<std::string_view> type_by_signature(std::span<const std::uint8_t> body) {
  for (const Signature& signature : signatures) {
    // The size check must come first, since std::equal is given no end for body. The cast lets the
    // byte 0x89 match where char is signed.
    const bool matches =
        body.size() >= signature.magic.size() &&
        std::equal(signature.magic.begin(), signature.magic.end(), body.begin(),
                   [](char magic, std::uint8_t byte) { return static_cast<std::uint8_t>(magic) == byte; });
    if (matches) return signature.type;
  }
  return std::nullopt;
}

std::string_view type_by_extension(std::string_view path) {
  // The whole path is searched, folders included: "v1.2/readme" gives "2/readme", which no row
  // holds, so the fallback applies.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return fallback_type;
  const std::string_view extension = path.substr(dot + 1);
  for (const auto& [known, type] : types_by_extension) {
    if (known == extension) return type;
  }
  return fallback_type;
}

}  // namespace

std::string_view content_type_of(std::string_view path, std::span<const std::uint8_t> body) {
  if (!path.ends_with(".svg")) {
    if (const auto sniffed = type_by_signature(body)) return *sniffed;
  }
  return type_by_extension(path);
}

}  // namespace brv
