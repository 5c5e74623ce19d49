/*
 * Turns a request address into store keys and looks them up. The address is cut at its query or
 * fragment, percent-decoded to bytes, repaired to valid UTF-8 and then tried under four keys in
 * turn. Decoding has to follow the cut, so that an escaped "?" or "#" stays part of the name, and
 * precede the repair, since one character may be spread over several escapes.
 */
#include "core/request_resolution.h"

#include <array>

#include "core/mime.h"

namespace brv {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

std::optional<unsigned> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// "%XX" becomes the byte XX; a "%" without two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a "%4" at the very end is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_digit(text[i + 1]);
      const auto low = hex_digit(text[i + 2]);
      if (high && low) {
        bytes.push_back(static_cast<char>(*high << 4 | *low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return bytes;
}

// Replaces every maximal part of an invalid UTF-8 sequence by one U+FFFD, as browsers do.
std::string replace_invalid_utf8(std::string_view bytes) {
  std::string text;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) second_low = 0xA0;   // overlong
      if (lead == 0xED) second_high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) second_low = 0x90;   // overlong
      if (lead == 0xF4) second_high = 0x8F;  // beyond U+10FFFF
    }
    // No sequence starts with this byte: it is a stray continuation byte, 0xC0, 0xC1 or above
    // 0xF4.
    if (length == 0) {
      text.append(replacement_character);
      ++i;
      continue;
    }
    std::size_t valid = 1;
    while (valid < length && i + valid < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[i + valid]);
      // Only the second byte has a range that depends on the lead.
      const unsigned char low = valid == 1 ? second_low : 0x80;
      const unsigned char high = valid == 1 ? second_high : 0xBF;
      if (next < low || next > high) break;
      ++valid;
    }
    // For E2 82 41 the loop stops at 41 with valid 2: one U+FFFD replaces E2 82, and 41 is read
    // next as "A".
    text.append(valid == length ? bytes.substr(i, length) : replacement_character);
    i += valid;
  }
  return text;
}

}  // namespace

std::string asset_path_of(std::string_view address) {
  std::string_view path = address.substr(0, address.find_first_of("?#"));
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = replace_invalid_utf8(percent_decode(path));
  if (decoded.empty()) return "index.html";
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  return decoded;
}

std::optional<AssetResponse> resolve_asset_request(const AssetStore& store,
                                                   std::string_view address) {
  const std::string path = asset_path_of(address);
  const std::array<std::string, 4> candidates{"/" + path, "/" + path + ".html",
                                              "/" + path + "/index.html", "/index.html"};
  for (const std::string& key : candidates) {
    if (auto body = store.get(key)) {
      // Typed by the key that matched, not the address, and before the move below empties the
      // body.
      std::string content_type{content_type_of(key, *body)};
      return AssetResponse{std::move(*body), std::move(content_type)};
    }
  }
  return std::nullopt;
}

}  // namespace brv
