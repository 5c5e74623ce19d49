#include "core/display_key.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace brv {
namespace {

// Room for the key in a socket path of at most 107 bytes beside the folder and the identifier.
constexpr std::size_t kMaxKeyLength = 48;
constexpr std::size_t kHashDigits = 16;

// ":0.1" and ":0" name one X display; the screen number after the display's "." goes.
std::string_view without_screen(std::string_view display) {
  const auto colon = display.rfind(':');
  const auto dot = display.rfind('.');
  if (colon == std::string_view::npos || dot == std::string_view::npos || dot < colon) return display;
  const auto screen = display.substr(dot + 1);
  if (screen.empty() || screen.find_first_not_of("0123456789") != std::string_view::npos) return display;
  return display.substr(0, dot);
}

bool kept(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-';
}

std::string escaped(std::string_view value) {
  std::string key;
  for (unsigned char byte : value) {
    if (kept(byte)) {
      key += static_cast<char>(byte);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "_%02X", byte);
      key += hex;
    }
  }
  return key;
}

// FNV-1a, 64 bits: enough to tell displays apart, not a secret.
std::string hash_digits(std::string_view value) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : value) hash = (hash ^ byte) * 0x100000001b3ull;
  char digits[kHashDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

std::string key_of(std::string_view kind, std::string_view value) {
  std::string key = std::string(kind) + escaped(value);
  if (key.size() <= kMaxKeyLength) return key;
  // The cut may split an escape; the hash keeps keys apart all the same.
  return key.substr(0, kMaxKeyLength - kHashDigits - 1) + "-" + hash_digits(value);
}

}  // namespace

std::string display_key(const char* wayland_display, const char* x_display) {
  if (wayland_display && *wayland_display) return key_of("wayland-", wayland_display);
  if (x_display && *x_display) return key_of("x11-", without_screen(x_display));
  return {};
}

}  // namespace brv
