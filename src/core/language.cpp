#include "core/language.h"

#include <algorithm>
#include <array>
#include <string>

namespace brv {

namespace {

// The UTF-8 forms of the Unicode White_Space characters.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// Removes one white space character at the front or the back; false when there is none.
bool strip_one(std::string_view& text, bool front) {
  for (auto space : kWhiteSpace) {
    if (front ? text.starts_with(space) : text.ends_with(space)) {
      if (front) text.remove_prefix(space.size());
      else text.remove_suffix(space.size());
      return true;
    }
  }
  return false;
}

std::string_view trimmed(std::string_view text) {
  while (strip_one(text, true)) {
  }
  while (strip_one(text, false)) {
  }
  return text;
}

}  // namespace

bool is_german_language(std::string_view language) {
  std::string tag(trimmed(language));
  std::transform(tag.begin(), tag.end(), tag.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return tag == "de" || tag.starts_with("de-") || tag.starts_with("de_");
}

}  // namespace brv
