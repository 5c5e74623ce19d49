/*
 * Gathers locale names from the environment in order of preference, turns each into a language
 * tag, and drops empty and repeated tags.
 */
#include "core/preferred_languages.h"

#include <algorithm>

namespace brv {

namespace {

// Empty parts are kept: "de::en" gives "de", "" and "en". The empty one disappears later as an
// empty tag.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// An empty variable counts as unset, so an empty LC_ALL does not hide LANG.
std::optional<std::string> first_set(const EnvironmentReader& environment, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    auto value = environment(name);
    if (value && !value->empty()) return value;
  }
  return std::nullopt;
}

}  // namespace

std::string language_tag(std::string_view locale) {
  // language[_territory][.codeset][@modifier]: the codeset and the modifier are not part of a tag.
  locale = locale.substr(0, locale.find_first_of(".@"));
  // Tested after the cut, so "C.UTF-8" is also recognised as C.
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::string tag(locale);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

std::vector<std::string> preferred_languages(const EnvironmentReader& environment) {
  // Views into list and locale, which must both live until the loop below ends.
  std::vector<std::string_view> locales;
  auto list = environment("LANGUAGE");
  if (list) locales = split(*list, ':');
  auto locale = first_set(environment, {"LC_ALL", "LC_MESSAGES", "LANG"});
  if (locale) locales.push_back(*locale);

  std::vector<std::string> languages;
  for (auto name : locales) {
    std::string tag = language_tag(name);
    // LANGUAGE "de_DE:en" with LANG "de_DE.UTF-8" gives "de-DE" and "en".
    if (!tag.empty() && std::find(languages.begin(), languages.end(), tag) == languages.end()) languages.push_back(tag);
  }
  return languages;
}

}  // namespace brv
