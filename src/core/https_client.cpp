/*
 * Tells HTTPS addresses from others by the scheme alone, in any letter case.
 */
#include "core/https_client.h"

#include <algorithm>
#include <cctype>

namespace brv {

bool is_https_address(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  // The bare scheme is refused too, and std::equal below never reads past the end of url.
  if (url.size() <= kScheme.size()) return false;
  return std::equal(kScheme.begin(), kScheme.end(), url.begin(),
                    [](char expected, char c) { return expected == std::tolower(static_cast<unsigned char>(c)); });
}

void require_https(std::string_view url) {
  if (!is_https_address(url)) throw HttpsError("only HTTPS addresses are allowed, not " + std::string(url));
}

}  // namespace brv
