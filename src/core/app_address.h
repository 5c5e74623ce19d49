#pragma once
// The address under which the shell serves the page, and the path of raw-body calls.
#include <string_view>

namespace brv {

inline constexpr std::string_view kAppScheme = "brv";
inline constexpr std::string_view kAppOrigin = "brv://app";
inline constexpr std::string_view kRawCallPath = "/__brv_invoke/";

// True for the app's own addresses; the web view may navigate nowhere else.
inline bool is_app_address(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return false;
  auto rest = uri.substr(kAppOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

// The part of an app address after the origin: path, query and fragment.
inline std::string_view app_address_path(std::string_view uri) { return uri.substr(kAppOrigin.size()); }

}  // namespace brv
