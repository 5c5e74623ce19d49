#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv {

// Reads one environment variable; nullopt when it is not set.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

// A locale name as the environment gives it ("de_DE.UTF-8", "de_CH@euro") as a language tag
// for the web view ("de-DE", "de-CH"); empty for the C and POSIX locales and for no locale.
std::string language_tag(std::string_view locale);

// The desktop's preferred languages, most wanted first, read the way gettext reads them:
// the list in LANGUAGE (colon-separated), then the locale of LC_ALL, LC_MESSAGES or LANG,
// whichever is set and not empty first. Each language once; empty when none is set.
std::vector<std::string> preferred_languages(const EnvironmentReader& environment);

}  // namespace brv
